/*
 * Keeps the registered release function; a name handed over while none is set is dropped.
 */
#include "model/gl_object.h"

namespace {
GLReleaseFunction registeredRelease = nullptr;
}

void setGLRelease(GLReleaseFunction release) { registeredRelease = release; }

void releaseGLObject(GLObjectKind kind, uint32_t name) {
    if (registeredRelease != nullptr) registeredRelease(kind, name);
}

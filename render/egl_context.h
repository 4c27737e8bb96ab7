// A GL context with no window and no X server: EGL on Mesa's surfaceless
// platform, for rendering into framebuffer objects only.
#pragma once

#include <string>

// Opaque EGL handles, kept as void* so that callers need no EGL headers.
struct HeadlessGLContext {
    void* display = nullptr;  // EGLDisplay
    void* context = nullptr;  // EGLContext
};

// Creates an OpenGL (not GLES) compatibility-profile context on the
// surfaceless platform, makes it current on the calling thread with no
// surface, and loads GL entry points through GLEW, so that code written
// against <GL/glew.h> (buffer objects, GLSL programs, framebuffer objects,
// fixed-function state) runs unchanged. DISPLAY is not consulted.
// The default framebuffer does not exist: draw into a framebuffer object.
// On failure returns false, leaves `out` empty, releases the context if one
// was made and sets `error` to one line saying which step failed.
bool createHeadlessGLContext(HeadlessGLContext& out, std::string& error);

// Releases the context (made no longer current) and the thread's EGL state;
// safe on an empty value. The display stays initialized: it is shared by
// the whole process, and creating another context later reuses it.
void destroyHeadlessGLContext(HeadlessGLContext& context);

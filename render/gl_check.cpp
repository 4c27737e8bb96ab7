#include "render/gl_check.h"

#include <GL/glew.h>

#include "model/messages.h"

int reportGLErrors(const char* call, const char* file, int line) {
    // A context can hold several flags at once; a lost context keeps
    // raising one, hence the bound.
    int count = 0;
    for (GLenum error = glGetError(); error != GL_NO_ERROR && count < 16; error = glGetError()) {
        emitMessage(MessageKind::Problem, "GL error 0x%04x after %s (%s:%d)\n", static_cast<unsigned>(error), call,
                    file, line);
        ++count;
    }
    return count;
}

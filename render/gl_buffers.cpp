#include "render/gl_buffers.h"

#include <GL/glew.h>

void uploadBuffer(GLName& name, unsigned int target, const void* data, size_t bytes) {
    if (name == 0) {
        GLuint created = 0;
        glGenBuffers(1, &created);
        name = created;
    }
    glBindBuffer(target, name);
    // An empty list may have no storage; GL accepts a null pointer for size 0.
    glBufferData(target, static_cast<GLsizeiptr>(bytes), bytes > 0 ? data : nullptr, GL_STATIC_DRAW);
}

void uploadRampTexture(GLName& name, const ColourRamp& ramp) {
    if (name == 0) {
        GLuint created = 0;
        glGenTextures(1, &created);
        name = created;
    }
    glBindTexture(GL_TEXTURE_1D, name);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    static_assert(sizeof(Rgb) == 3, "entries are packed RGB");
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB8, static_cast<GLsizei>(ramp.entries.size()), 0, GL_RGB, GL_UNSIGNED_BYTE,
                 ramp.entries.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_1D, 0);
}

void deleteTexture(GLName& name) {
    if (name == 0) return;
    GLuint doomed = name;
    glDeleteTextures(1, &doomed);
    name = 0;
}

void deleteBuffer(GLName& name) {
    if (name == 0) return;
    GLuint doomed = name;
    glDeleteBuffers(1, &doomed);
    name = 0;
}

/*
 * Creates GL buffer objects and ramp textures on demand in the current context and fills them, and
 * installs the deletion function that GL object holders use to release their names.
 */
#include "render/gl_buffers.h"

#include <GL/glew.h>

static void releaseInCurrentContext(GLObjectKind kind, uint32_t name) {
    // Copied into a GLuint so its address can be passed to the GL delete calls.
    const GLuint doomed = name;
    if (kind == GLObjectKind::texture)
        glDeleteTextures(1, &doomed);
    else
        glDeleteBuffers(1, &doomed);
}

// Passing false installs null, so holders are left with no GL function to call once the context is
// gone.
void registerGLRelease(bool contextCurrent) { setGLRelease(contextCurrent ? releaseInCurrentContext : nullptr); }

void uploadBuffer(GLBuffer& buffer, unsigned int target, const void* data, size_t bytes) {
    // An existing name is reused: glBufferData replaces its storage, whatever its earlier size.
    if (!buffer) {
        GLuint created = 0;
        glGenBuffers(1, &created);
        buffer = GLBuffer(created);
    }
    glBindBuffer(target, buffer.name());
    // An empty list may have no storage; GL accepts a null pointer for size 0.
    glBufferData(target, static_cast<GLsizeiptr>(bytes), bytes > 0 ? data : nullptr, GL_STATIC_DRAW);
}

void uploadRampTexture(GLTexture& texture, const ColourRamp& ramp) {
    if (!texture) {
        GLuint created = 0;
        glGenTextures(1, &created);
        texture = GLTexture(created);
    }
    glBindTexture(GL_TEXTURE_1D, texture.name());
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

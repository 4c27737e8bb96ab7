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

void deleteBuffer(GLName& name) {
    if (name == 0) return;
    GLuint doomed = name;
    glDeleteBuffers(1, &doomed);
    name = 0;
}

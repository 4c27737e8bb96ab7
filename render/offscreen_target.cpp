/*
 * Manages a framebuffer object with RGBA8 colour and a 24-bit or 32-bit float depth renderbuffer,
 * used to render off screen and read the result back as top-down RGB. Creation checks driver
 * support and size limits. It then drains earlier GL errors so storage failures can be caught. Any
 * failure deletes whatever objects were made and leaves a zeroed target. Resize keeps the depth
 * format, and binding sets the viewport to the whole target.
 */
#include "render/offscreen_target.h"

#include <algorithm>

#include <GL/glew.h>

namespace {

// Binding the default framebuffer first means the deleted framebuffer is not left bound; the
// target then resets to zeros so later calls see no framebuffer.
void deleteObjects(OffscreenFramebuffer& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
    if (target.colour) glDeleteRenderbuffers(1, &target.colour);
    if (target.depth) glDeleteRenderbuffers(1, &target.depth);
    target = OffscreenFramebuffer{};
}

// Clears at most 16 errors already queued, so the glGetError checks that follow see only errors
// from the calls made after this.
void clearGLErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

bool createOffscreenFramebuffer(OffscreenFramebuffer& target, int width, int height,
                                DepthFormat depthFormat, std::string& error) {
    // The target is zeroed first, so an early return leaves no stale handles behind.
    target = OffscreenFramebuffer{};
    if (!GLEW_VERSION_3_0 && !GLEW_ARB_framebuffer_object) {
        error = "offscreen framebuffer: the GL driver has no framebuffer objects";
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Each side must lie between 1 and the driver's largest renderbuffer size; 0 by 600 fails and
    // the message names the range.
    if (width < 1 || height < 1 || width > maxSize || height > maxSize) {
        error = "offscreen framebuffer: size " + std::to_string(width) + "x" + std::to_string(height) +
                " is outside 1.." + std::to_string(maxSize);
        return false;
    }
    clearGLErrors();
    target.width = width;
    target.height = height;
    target.depthFormat = depthFormat;
    glGenFramebuffers(1, &target.framebuffer);
    glGenRenderbuffers(1, &target.colour);
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER,
                          depthFormat == DepthFormat::Depth32F ? GL_DEPTH_COMPONENT32F
                                                               : GL_DEPTH_COMPONENT24,
                          width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // One check after both storage calls covers both; out of memory gets its own message with the
    // size.
    GLenum storageError = glGetError();
    if (storageError != GL_NO_ERROR) {
        error = storageError == GL_OUT_OF_MEMORY
                    ? "offscreen framebuffer: out of memory for " + std::to_string(width) + "x" +
                          std::to_string(height)
                    : "offscreen framebuffer: renderbuffer storage failed";
        deleteObjects(target);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    // Even with storage in place, an incomplete framebuffer is deleted and reported instead of
    // being returned.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "offscreen framebuffer: incomplete framebuffer";
        deleteObjects(target);
        return false;
    }
    return true;
}

bool resizeOffscreenFramebuffer(OffscreenFramebuffer& target, int width, int height,
                                std::string& error) {
    // At the same size only a rebind is done, which also restores the viewport; any other size
    // rebuilds the target with its earlier depth format.
    if (target.framebuffer && target.width == width && target.height == height) {
        bindOffscreenFramebuffer(target);
        return true;
    }
    DepthFormat format = target.depthFormat;
    deleteObjects(target);
    return createOffscreenFramebuffer(target, width, height, format, error);
}

void destroyOffscreenFramebuffer(OffscreenFramebuffer& target) {
    if (target.framebuffer) deleteObjects(target);
    target = OffscreenFramebuffer{};
}

// The viewport is set to the full target, so drawing after a bind covers the whole image.
void bindOffscreenFramebuffer(const OffscreenFramebuffer& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
}

// rgb must hold width*height*3 bytes; alignment 1 keeps the rows free of padding.
bool readOffscreenRgbTopDown(const OffscreenFramebuffer& target, uint8_t* rgb) {
    if (!target.framebuffer) return false;
    clearGLErrors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target.width, target.height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's first row is the bottom one.
    const size_t rowBytes = static_cast<size_t>(target.width) * 3;
    // Rows are swapped in pairs from the outside in: with height 4, 0 swaps with 3 and 1 with 2,
    // and with an odd height the middle row stays where it is.
    for (int top = 0, bottom = target.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgb + top * rowBytes, rgb + (top + 1) * rowBytes, rgb + bottom * rowBytes);
    return true;
}

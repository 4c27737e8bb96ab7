// A framebuffer object to draw into when there is no window (or when the
// window may be covered): an RGBA8 colour renderbuffer and a depth
// renderbuffer of the same size. Needs a current GL context with GLEW loaded.
#pragma once

#include <cstdint>
#include <string>

enum class DepthFormat {
    Depth24,   // GL_DEPTH_COMPONENT24, what a window's depth buffer usually is
    Depth32F,  // GL_DEPTH_COMPONENT32F, fewer depth ties over far-apart layers
};

struct OffscreenFramebuffer {
    unsigned framebuffer = 0;
    unsigned colour = 0;
    unsigned depth = 0;
    int width = 0;
    int height = 0;
    DepthFormat depthFormat = DepthFormat::Depth24;
};

// Makes a complete width x height framebuffer and leaves it bound (draw and
// read). Width and height must be 1 .. GL_MAX_RENDERBUFFER_SIZE. On failure
// (bad size, no framebuffer objects, out of memory, incomplete) returns false
// with a one-line `error`, deletes what it made, binds the default framebuffer
// and leaves `target` empty.
bool createOffscreenFramebuffer(OffscreenFramebuffer& target, int width, int height,
                                DepthFormat depthFormat, std::string& error);

// Gives the framebuffer a new size (contents are undefined afterwards) and
// leaves it bound. Same size: nothing happens. On failure `target` is
// destroyed and empty, as after a failed create.
bool resizeOffscreenFramebuffer(OffscreenFramebuffer& target, int width, int height,
                                std::string& error);

// Deletes the GL objects, binds the default framebuffer and empties the
// value; safe on an empty value.
void destroyOffscreenFramebuffer(OffscreenFramebuffer& target);

// Binds it for drawing and reading and sets the viewport to all of it.
void bindOffscreenFramebuffer(const OffscreenFramebuffer& target);

// Reads the whole framebuffer as 8-bit RGB into `rgb` (width * height * 3
// bytes, no row padding: GL_PACK_ALIGNMENT is set to 1 and left so), rows
// top-down, the order images are written in. Binds the framebuffer for
// reading. False (and `rgb` untouched past what GL wrote) on a GL error.
bool readOffscreenRgbTopDown(const OffscreenFramebuffer& target, uint8_t* rgb);

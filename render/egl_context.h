// A GL context with no window and no X server: EGL on Mesa's surfaceless
// platform, for rendering into framebuffer objects only.
#pragma once

#include <string>

// Owns one context, current on the thread that made it, and releases it when
// it goes away. Move-only, so that exactly one owner releases it; an empty
// value (default, moved from, or a failed create) releases nothing. The
// handles are opaque EGL ones, kept as void* so that holders need no EGL
// headers.
struct HeadlessGLContext {
    HeadlessGLContext() = default;
    HeadlessGLContext(HeadlessGLContext&& other) noexcept;
    HeadlessGLContext& operator=(HeadlessGLContext&& other) noexcept;
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;
    ~HeadlessGLContext();

    explicit operator bool() const { return context != nullptr; }

    void* display = nullptr;  // EGLDisplay
    void* context = nullptr;  // EGLContext
};

// Creates an OpenGL (not GLES) compatibility-profile context on the
// surfaceless platform, makes it current on the calling thread with no
// surface, and loads GL entry points through GLEW, so that code written
// against <GL/glew.h> (buffer objects, GLSL programs, framebuffer objects,
// fixed-function state) runs unchanged. DISPLAY is not consulted.
// The default framebuffer does not exist: draw into a framebuffer object.
// On failure returns an empty value, having released the context if one was
// made, and sets `error` to one line saying which step failed.
HeadlessGLContext createHeadlessGLContext(std::string& error);

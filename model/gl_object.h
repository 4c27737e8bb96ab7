// GL objects (buffers, textures) held by exactly one owner. model/ knows no
// GL: the holder keeps the name and, when it goes, hands it to the release
// function that render/ registers while a context is current.
#pragma once

#include <cstdint>

enum class GLObjectKind : uint8_t { buffer, texture };

// Frees one named object in the current context.
using GLReleaseFunction = void (*)(GLObjectKind kind, uint32_t name);

// render/ sets the function once a context is current and clears it (null)
// before the context goes. Without one, a holder drops its name: the context
// that made the object freed it with itself, and GL may not be called.
void setGLRelease(GLReleaseFunction release);

// Hands a name to the registered release function, if any.
void releaseGLObject(GLObjectKind kind, uint32_t name);

// Move-only: one holder per name, so each is released exactly once; a
// default or moved-from holder (name 0) releases nothing.
template <GLObjectKind Kind>
class GLObject {
public:
    GLObject() = default;
    explicit GLObject(uint32_t name) : name_(name) {}
    GLObject(GLObject&& other) noexcept : name_(other.name_) { other.name_ = 0; }
    GLObject& operator=(GLObject&& other) noexcept {
        if (this != &other) {
            reset();
            name_ = other.name_;
            other.name_ = 0;
        }
        return *this;
    }
    GLObject(const GLObject&) = delete;
    GLObject& operator=(const GLObject&) = delete;
    ~GLObject() { reset(); }

    uint32_t name() const { return name_; }
    explicit operator bool() const { return name_ != 0; }

    void reset() {
        if (name_ != 0) releaseGLObject(Kind, name_);
        name_ = 0;
    }

private:
    uint32_t name_ = 0;
};

using GLBuffer = GLObject<GLObjectKind::buffer>;
using GLTexture = GLObject<GLObjectKind::texture>;

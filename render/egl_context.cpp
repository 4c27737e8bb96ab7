#include "render/egl_context.h"

#include "render/gl_buffers.h"

// X11 types are of no use without an X server.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        bool startsWord = p == list || p[-1] == ' ';
        bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

std::string eglFailure(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string("headless GL: ") + step + " failed (EGL error " + code + ")";
}

// The viewer draws with fixed-function state and built-in GLSL uniforms, so a
// compatibility profile is required; 3.2 is the first version where profiles
// exist. Drivers without profiles get a plain (legacy) context instead.
EGLContext createCompatibilityContext(EGLDisplay display) {
    const EGLint compatibility[] = {EGL_CONTEXT_MAJOR_VERSION, 3,
                                    EGL_CONTEXT_MINOR_VERSION, 2,
                                    EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                    EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, compatibility);
    if (context != EGL_NO_CONTEXT) return context;
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
}

}  // namespace

HeadlessGLContext createHeadlessGLContext(std::string& error) {
    HeadlessGLContext out;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error = "headless GL: EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return {};
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                               reinterpret_cast<void*>(EGL_DEFAULT_DISPLAY), nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = eglFailure("eglGetPlatformDisplay");
        return {};
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = eglFailure("eglInitialize");
        return {};
    }
    const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!hasExtension(displayExtensions, "EGL_KHR_no_config_context") ||
        !hasExtension(displayExtensions, "EGL_KHR_surfaceless_context")) {
        error = "headless GL: EGL lacks EGL_KHR_no_config_context or EGL_KHR_surfaceless_context";
        return {};
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = eglFailure("eglBindAPI(EGL_OPENGL_API)");
        return {};
    }
    EGLContext context = createCompatibilityContext(display);
    if (context == EGL_NO_CONTEXT) {
        error = eglFailure("eglCreateContext");
        return {};
    }
    out.display = display;
    out.context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = eglFailure("eglMakeCurrent");
        return {};  // `out` releases the context
    }

    // This GLEW is built for GLX: glewInit() loads every GL entry point
    // (through the vendor-neutral dispatch that EGL shares) and only then
    // looks for a GLX display, which does not exist here. That last step's
    // error is expected; any other error means GL itself was not loaded.
    GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK && glewStatus != GLEW_ERROR_NO_GLX_DISPLAY) {
        error = std::string("headless GL: GLEW could not load GL functions: ") +
                reinterpret_cast<const char*>(glewGetErrorString(glewStatus));
        return {};
    }
    if (!GLEW_VERSION_2_0 || !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)) {
        const GLubyte* version = glGetString(GL_VERSION);
        error = std::string("headless GL: OpenGL 2.0 with framebuffer objects is needed, got ") +
                (version ? reinterpret_cast<const char*>(version) : "no version");
        return {};
    }
    registerGLRelease(true);
    return out;
}

// The display is not terminated, here or on a failed create: EGL gives every
// caller in the process the same surfaceless display, so terminating it
// would pull it from under other contexts, and it unloads the driver, whose
// one-time allocations then show up as leaks. A later eglInitialize on it is
// cheap.
HeadlessGLContext::~HeadlessGLContext() {
    if (!display) return;
    EGLDisplay eglDisplay = static_cast<EGLDisplay>(display);
    // Holders that outlive the context must not call GL; a context made
    // since (and current now) keeps its own release.
    if (context && eglGetCurrentContext() == static_cast<EGLContext>(context)) registerGLRelease(false);
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context) eglDestroyContext(eglDisplay, static_cast<EGLContext>(context));
    eglReleaseThread();
}

HeadlessGLContext::HeadlessGLContext(HeadlessGLContext&& other) noexcept
    : display(std::exchange(other.display, nullptr)), context(std::exchange(other.context, nullptr)) {}

// The context held before is released by the destructor of the value it is
// swapped into, so that releasing stays in one place.
HeadlessGLContext& HeadlessGLContext::operator=(HeadlessGLContext&& other) noexcept {
    HeadlessGLContext released(std::move(other));
    std::swap(display, released.display);
    std::swap(context, released.context);
    return *this;
}

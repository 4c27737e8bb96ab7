#include "output/screenshot.h"

#include <cstdio>
#include <new>
#include <vector>

#include <GL/glew.h>

#include "model/context.h"
#include "render/frame.h"

void placeTile(const uint8_t* tile, int tileWidth, int tileHeight, int a, int b, int factor,
               uint8_t* red, uint8_t* green, uint8_t* blue) {
    const size_t imageWidth = static_cast<size_t>(factor) * tileWidth;
    for (int g = 0; g < tileHeight; ++g) {
        // Read-back rows run bottom-up, image rows top-down.
        size_t row = static_cast<size_t>(factor - 1 - b) * tileHeight + (tileHeight - 1 - g);
        size_t target = row * imageWidth + static_cast<size_t>(a) * tileWidth;
        const uint8_t* source = tile + static_cast<size_t>(g) * tileWidth * 3;
        for (int x = 0; x < tileWidth; ++x) {
            red[target + x] = source[3 * x];
            green[target + x] = source[3 * x + 1];
            blue[target + x] = source[3 * x + 2];
        }
    }
}

// An off-screen target of the window's size: the capture stays correct when the
// window is covered, partly off screen or minimised.
struct OffscreenTarget {
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
};

static OffscreenTarget createOffscreenTarget(int width, int height) {
    OffscreenTarget target;
    if (!GLEW_ARB_framebuffer_object && !GLEW_VERSION_3_0) return target;
    glGenFramebuffers(1, &target.framebuffer);
    glGenRenderbuffers(1, &target.colour);
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteRenderbuffers(1, &target.colour);
        glDeleteRenderbuffers(1, &target.depth);
        return OffscreenTarget{};
    }
    return target;
}

static void releaseOffscreenTarget(OffscreenTarget& target) {
    if (!target.framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteRenderbuffers(1, &target.colour);
    glDeleteRenderbuffers(1, &target.depth);
    target = OffscreenTarget{};
}

void captureScreenshot(ViewerContext& ctx, const std::string& fileName, int factor) {
    const int w = ctx.view.windowWidth;
    const int h = ctx.view.windowHeight;
    if (factor < 1 || w <= 0 || h <= 0) return;
    ctx.view.capturing = true;
    const size_t planeSize = static_cast<size_t>(factor) * w * static_cast<size_t>(factor) * h;
    std::vector<uint8_t> tile, red, green, blue;
    try {
        tile.resize(static_cast<size_t>(w) * h * 3);
        red.resize(planeSize);
        green.resize(planeSize);
        blue.resize(planeSize);
    } catch (const std::bad_alloc&) {
        std::printf("could not write image %s: out of memory\n", fileName.c_str());
        std::fflush(stdout);
        ctx.view.capturing = false;
        return;
    }

    OffscreenTarget target = createOffscreenTarget(w, h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int a = 0; a < factor; ++a) {
        for (int b = 0; b < factor; ++b) {
            glViewport(-a * w, -b * h, factor * w, factor * h);
            drawFrame(ctx, nullptr);
            glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, tile.data());
            placeTile(tile.data(), w, h, a, b, factor, red.data(), green.data(), blue.data());
        }
    }
    releaseOffscreenTarget(target);

    writePngRgb(fileName, red.data(), green.data(), blue.data(), factor * w, factor * h);

    ctx.view.capturing = false;
    glViewport(0, 0, w, h);
}

/*
 * Renders the current view into an image factor times the window's size. When the enlarged size
 * fits both the renderbuffer and viewport limits, one offscreen pass draws the whole image.
 * Otherwise the image is drawn as factor x factor window-sized tiles: either through an offset,
 * enlarged viewport, or through a window-sized viewport with the tile index placed in the view
 * state for the frame to narrow its projection. captureImage sets the capture flag and wider lines
 * around the drawing, then restores the default framebuffer and window viewport. Map furniture is
 * laid over the image only when the capture succeeded.
 */
#include "output/image_capture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <GL/glew.h>

#include "output/map_furniture_composite.h"
#include "render/frame.h"
#include "render/lod_terrain_draw.h"
#include "render/lod_water_draw.h"
#include "render/offscreen_target.h"

namespace {

struct GLLimits {
    int viewport = 0;      // largest viewport side
    int renderbuffer = 0;  // largest renderbuffer side
};

// The smaller viewport dimension, so one value bounds both sides.
GLLimits queryLimits() {
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    return {std::min(dims[0], dims[1]), renderbuffer};
}

// Copies a top-down window-sized tile (a from the left, b from the bottom)
// into its place in the image.
void placeTileRows(const std::vector<uint8_t>& tile, int w, int h, int a, int b, int factor,
                   CapturedImage& image) {
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    const size_t imageRowBytes = static_cast<size_t>(image.width) * 3;
    for (int y = 0; y < h; ++y) {
        // b counts from the bottom while image rows run top-down: with factor 3, tile b 0 fills
        // the last band of rows, 2h to 3h - 1.
        const size_t row = static_cast<size_t>(factor - 1 - b) * h + y;
        std::memcpy(image.rgb.data() + row * imageRowBytes + a * rowBytes,
                    tile.data() + y * rowBytes, rowBytes);
    }
}

bool capturePass(ViewerContext& ctx, CapturedImage& image, std::string& error) {
    OffscreenFramebuffer target;
    if (!createOffscreenFramebuffer(target, image.width, image.height, DepthFormat::Depth24, error))
        return false;
    bindOffscreenFramebuffer(target);
    drawFrame(ctx, nullptr);
    const bool read = readOffscreenRgbTopDown(target, image.rgb.data());
    destroyOffscreenFramebuffer(target);
    if (!read) error = "the image could not be read back";
    return read;
}

bool captureTiles(ViewerContext& ctx, int factor, bool narrowed, CapturedImage& image,
                  std::string& error) {
    const int w = ctx.view.windowWidth, h = ctx.view.windowHeight;
    OffscreenFramebuffer target;
    if (!createOffscreenFramebuffer(target, w, h, DepthFormat::Depth24, error)) return false;
    std::vector<uint8_t> tile;
    try {
        tile.resize(static_cast<size_t>(w) * h * 3);
    } catch (const std::bad_alloc&) {
        destroyOffscreenFramebuffer(target);
        error = "out of memory";
        return false;
    }
    bool read = true;
    for (int a = 0; a < factor && read; ++a) {
        for (int b = 0; b < factor && read; ++b) {
            // Bound again on each tile, since drawFrame may leave another framebuffer bound.
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            if (narrowed) {
                glViewport(0, 0, w, h);
                ctx.view.tileA = a;
                ctx.view.tileB = b;
                ctx.view.tileFactor = factor;
            } else {
                // Shifts a factor * w by factor * h viewport so that this tile's part falls in the
                // window-sized target: a 1 with w 800 puts its left edge at -800.
                glViewport(-a * w, -b * h, factor * w, factor * h);
            }
            drawFrame(ctx, nullptr);
            read = readOffscreenRgbTopDown(target, tile.data());
            if (read) placeTileRows(tile, w, h, a, b, factor, image);
        }
    }
    destroyOffscreenFramebuffer(target);
    // Reset even after a failed tile, so later frames are not drawn as a tile.
    ctx.view.tileA = ctx.view.tileB = 0;
    ctx.view.tileFactor = 1;
    if (!read) error = "a tile could not be read back";
    return read;
}

}  // namespace

bool captureImage(ViewerContext& ctx, int factor, CaptureMethod method, CapturedImage& image,
                  std::string& error) {
    // Cleared first so that every failure returns an empty image.
    image = CapturedImage{};
    const int w = ctx.view.windowWidth, h = ctx.view.windowHeight;
    if (factor < 1 || w <= 0 || h <= 0) {
        error = "no image of that size";
        return false;
    }
    refreshLodTerrain(ctx, factor * h);  // the enlarged image sets the pixel error
    refreshLodWater(ctx);                // on the tiles just chosen
    const GLLimits limits = queryLimits();
    // Computed in 64 bits so that a large factor cannot overflow int.
    const int64_t side = std::max<int64_t>(int64_t{factor} * w, int64_t{factor} * h);
    if (method == CaptureMethod::automatic)
        method = side <= limits.renderbuffer && side <= limits.viewport ? CaptureMethod::onePass
                                                                        : CaptureMethod::narrowedTiles;
    // An enlarged viewport beyond the limit is clamped: the picture would be wrong.
    if (method == CaptureMethod::enlargedTiles && side > limits.viewport)
        method = CaptureMethod::narrowedTiles;
    // A one-pass capture that was explicitly asked for but exceeds either limit fails rather than
    // switching to tiles.
    if (method == CaptureMethod::onePass && side > std::min(limits.renderbuffer, limits.viewport)) {
        error = "the image is larger than one framebuffer";
        return false;
    }

    image.width = factor * w;
    image.height = factor * h;
    try {
        image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    } catch (const std::bad_alloc&) {
        image = CapturedImage{};
        error = "out of memory";
        return false;
    }
    ctx.view.capturing = true;
    // With scaling, lines and points grow with the factor so they keep their look once the image
    // is scaled down; they are reset to 1 afterwards.
    const bool widen = ctx.view.scaleLinesInImages;
    if (widen) {
        glLineWidth(static_cast<float>(factor));
        glPointSize(static_cast<float>(factor));
    }
    const bool done = method == CaptureMethod::onePass
                          ? capturePass(ctx, image, error)
                          : captureTiles(ctx, factor, method == CaptureMethod::narrowedTiles, image, error);
    if (widen) {
        glLineWidth(1);
        glPointSize(1);
    }
    ctx.view.capturing = false;
    // Restores the default framebuffer and the window-sized viewport for the next on-screen frame.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    if (!done) image = CapturedImage{};
    else compositeMapFurniture(ctx, factor, image);
    return done;
}

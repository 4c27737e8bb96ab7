/*
 * Draws the legends, scale bar and north arrow straight into the current GL viewport as RGBA pixel
 * images blended over the frame. Each piece is sized at window scale 1.0 and placed by the same
 * layout functions images use, then drawn by drawPixelsAt at its box. A legend too big for the
 * viewport minus margins is rebuilt each frame to fit, and is dropped when even that has no room.
 */
#include "render/map_furniture_draw.h"

#include <GL/glew.h>

#include "geometry/legend_composite.h"
#include "geometry/map_furniture_pieces.h"

namespace {

struct Viewport {
    GLint x = 0, y = 0, width = 0, height = 0;
};

// The viewport is read from GL state, so pieces follow whatever viewport drawFrame last set.
Viewport currentViewport() {
    GLint values[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, values);
    return {values[0], values[1], values[2], values[3]};
}

// RGBA rows stored top-down, blended over the frame from the box's top edge down.
void drawPixelsAt(const Viewport& viewport, const PixelBox& box, int width, int height, const uint8_t* rgba) {
    // Pieces with no size or no pixels, such as a piece that is switched off, are skipped quietly.
    if (width <= 0 || height <= 0 || !rgba) return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Alignment 1 makes GL read the rows as tightly packed RGBA, with no padding at the end of
    // each row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The raster position is the box's top edge in GL's bottom-up window coordinates, and the
    // negative zoom draws the rows downward from there; with viewport y 0, height 600 and box top
    // 10, rows start at 590.
    glWindowPos2i(viewport.x + box.left, viewport.y + viewport.height - box.top);
    glPixelZoom(1, -1);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Zoom is not covered by the attribute push here, so it is reset by hand.
    glPixelZoom(1, 1);
    glPopAttrib();
}

bool drawable(const LegendState& legend) { return legend.present && !legend.rgba.empty(); }

// A legend as the window draws it: its image built at scale 1, or in a
// window too small for that one, a legend made to fit as images of that
// size get it (built for each frame: only such small windows pay for it).
struct WindowLegend {
    const LegendState* legend = nullptr;
    RgbaImage fitted;  // empty when the legend's own image fits
    // A zero fitted width marks the legend's own image as the one in use.
    bool own() const { return fitted.width == 0; }
    int width() const { return own() ? legend->imageWidth : fitted.width; }
    int height() const { return own() ? legend->imageHeight : fitted.height; }
    const uint8_t* rgba() const { return own() ? legend->rgba.data() : fitted.pixels.data(); }
};

WindowLegend windowLegend(const LegendState& legend, const Viewport& viewport) {
    WindowLegend shown;
    shown.legend = &legend;
    // The room is the viewport less a margin on each side; a 300 pixel wide viewport with margin m
    // leaves 300 - 2m.
    const int margin = furnitureMargin(1.0), roomWidth = viewport.width - 2 * margin,
              roomHeight = viewport.height - 2 * margin;
    if (legend.imageWidth <= roomWidth && legend.imageHeight <= roomHeight) return shown;
    LegendImage built =
        buildLegendImageToFit(legend.ramp, legend.min, legend.max, legend.label, 1.0, roomWidth, roomHeight);
    // The fitted image is made opaque before it is drawn.
    makeOpaque(built.image);
    shown.fitted = std::move(built.image);
    // No room even for the smallest legend: nothing is drawn.
    if (shown.fitted.width == 0) shown.legend = nullptr;
    return shown;
}

}  // namespace

void drawWindowLegends(const ViewState& view) {
    if (!drawable(view.legend) || !view.legend.visible) return;
    const Viewport viewport = currentViewport();
    const WindowLegend first = windowLegend(view.legend, viewport);
    if (!first.legend) return;
    // Without furniture given, one legend is placed alone by legendPlacement; otherwise both share
    // layoutMapFurniture with the other pieces' sizes.
    if (!view.furniture.legendGiven) {
        const PixelBox box = legendPlacement(viewport.width, viewport.height, first.width(), first.height(), 1.0);
        drawPixelsAt(viewport, box, first.width(), first.height(), first.rgba());
        return;
    }
    WindowLegend second;
    // A second legend counts in the layout only when its state holds pixels and a fitted image
    // could be made.
    if (drawable(view.secondLegend)) second = windowLegend(view.secondLegend, viewport);
    FurnitureSizes sizes;
    sizes.legendWidth[0] = first.width();
    sizes.legendHeight[0] = first.height();
    if (second.legend) {
        sizes.legendWidth[1] = second.width();
        sizes.legendHeight[1] = second.height();
    }
    const FurnitureBoxes boxes =
        layoutMapFurniture(viewport.width, viewport.height, 1.0, view.furniture.legendCorner, sizes);
    drawPixelsAt(viewport, boxes.legends[0], first.width(), first.height(), first.rgba());
    if (second.legend) drawPixelsAt(viewport, boxes.legends[1], second.width(), second.height(), second.rgba());
}

void drawWindowFurniture(ViewerContext& ctx) {
    MapFurniture& furniture = ctx.view.furniture;
    if (!furniture.scaleBar && !furniture.northArrow) return;
    const Viewport viewport = currentViewport();
    const FurniturePieces pieces = buildFurniturePieces(ctx, viewport.width, viewport.height, 1.0);
    // The scale bar's note is recorded before layout, from the pieces just built for this
    // viewport.
    if (furniture.scaleBar) noteScaleBar(furniture, pieces.scaleBar);
    FurnitureSizes sizes;
    addPieceSizes(pieces, furniture, 1.0, sizes);
    const FurnitureBoxes boxes = layoutMapFurniture(viewport.width, viewport.height, 1.0, furniture.legendCorner, sizes);
    const RgbaImage& bar = pieces.scaleBarImage;
    const RgbaImage& arrow = pieces.northImage;
    // A piece that is off has an empty image, which drawPixelsAt skips, so one call per piece is
    // enough.
    drawPixelsAt(viewport, boxes.scaleBar, bar.width, bar.height, bar.pixels.data());
    drawPixelsAt(viewport, boxes.northArrow, arrow.width, arrow.height, arrow.pixels.data());
}

#include "render/map_furniture_draw.h"

#include <GL/glew.h>

#include "geometry/legend_composite.h"
#include "geometry/map_furniture_pieces.h"

namespace {

struct Viewport {
    GLint x = 0, y = 0, width = 0, height = 0;
};

Viewport currentViewport() {
    GLint values[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, values);
    return {values[0], values[1], values[2], values[3]};
}

// RGBA rows stored top-down, blended over the frame from the box's top edge down.
void drawPixelsAt(const Viewport& viewport, const PixelBox& box, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i(viewport.x + box.left, viewport.y + viewport.height - box.top);
    glPixelZoom(1, -1);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelZoom(1, 1);
    glPopAttrib();
}

bool drawable(const LegendState& legend) { return legend.present && !legend.rgba.empty(); }

}  // namespace

void drawWindowLegends(const ViewState& view) {
    const LegendState& first = view.legend;
    if (!drawable(first) || !first.visible) return;
    const Viewport viewport = currentViewport();
    if (!view.furniture.legendGiven) {
        const PixelBox box = legendPlacement(viewport.width, viewport.height, first.imageWidth, first.imageHeight, 1.0);
        drawPixelsAt(viewport, box, first.imageWidth, first.imageHeight, first.rgba.data());
        return;
    }
    const LegendState& second = view.secondLegend;
    FurnitureSizes sizes;
    sizes.legendWidth[0] = first.imageWidth;
    sizes.legendHeight[0] = first.imageHeight;
    if (drawable(second)) {
        sizes.legendWidth[1] = second.imageWidth;
        sizes.legendHeight[1] = second.imageHeight;
    }
    const FurnitureBoxes boxes =
        layoutMapFurniture(viewport.width, viewport.height, 1.0, view.furniture.legendCorner, sizes);
    drawPixelsAt(viewport, boxes.legends[0], first.imageWidth, first.imageHeight, first.rgba.data());
    if (drawable(second))
        drawPixelsAt(viewport, boxes.legends[1], second.imageWidth, second.imageHeight, second.rgba.data());
}

void drawWindowFurniture(ViewerContext& ctx) {
    MapFurniture& furniture = ctx.view.furniture;
    if (!furniture.scaleBar && !furniture.northArrow) return;
    const Viewport viewport = currentViewport();
    const FurniturePieces pieces = buildFurniturePieces(ctx, viewport.width, viewport.height, 1.0);
    if (furniture.scaleBar) noteScaleBar(furniture, pieces.scaleBar);
    FurnitureSizes sizes;
    addPieceSizes(pieces, furniture, 1.0, sizes);
    const FurnitureBoxes boxes = layoutMapFurniture(viewport.width, viewport.height, 1.0, furniture.legendCorner, sizes);
    const RgbaImage& bar = pieces.scaleBarImage;
    const RgbaImage& arrow = pieces.northImage;
    drawPixelsAt(viewport, boxes.scaleBar, bar.width, bar.height, bar.pixels.data());
    drawPixelsAt(viewport, boxes.northArrow, arrow.width, arrow.height, arrow.pixels.data());
}

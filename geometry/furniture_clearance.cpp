#include "geometry/furniture_clearance.h"

#include "geometry/legend_composite.h"
#include "geometry/legend_layout.h"
#include "geometry/north_arrow.h"
#include "geometry/scale_bar.h"

namespace {

// A legend's size as the window shows it: its own image, or in a window too
// small for that one the legend made to fit (0 x 0: none fits).
void legendSize(const LegendState& legend, int width, int height, int& legendWidth, int& legendHeight) {
    const int margin = furnitureMargin(1.0), roomWidth = width - 2 * margin, roomHeight = height - 2 * margin;
    legendWidth = legend.imageWidth;
    legendHeight = legend.imageHeight;
    if (legendWidth <= roomWidth && legendHeight <= roomHeight) return;
    const LegendImage built =
        buildLegendImageToFit(legend.ramp, legend.min, legend.max, legend.label, 1.0, roomWidth, roomHeight);
    legendWidth = built.image.width;
    legendHeight = built.image.height;
}

bool shown(const LegendState& legend) { return legend.present && legend.imageWidth > 0; }

}  // namespace

std::vector<PixelBox> furnitureClearance(const ViewerContext& ctx, int width, int height) {
    const ViewState& view = ctx.view;
    const MapFurniture& furniture = view.furniture;
    std::vector<PixelBox> boxes;
    const bool legends = shown(view.legend) && view.legend.visible;
    FurnitureSizes sizes;
    if (legends) legendSize(view.legend, width, height, sizes.legendWidth[0], sizes.legendHeight[0]);
    // Without a legend line or north arrow the window places the one legend
    // on its own, in the top-right corner.
    if (!furniture.legendGiven && !furniture.northArrow) {
        if (sizes.legendWidth[0] > 0)
            boxes.push_back(legendPlacement(width, height, sizes.legendWidth[0], sizes.legendHeight[0], 1.0));
        return boxes;
    }
    if (legends && furniture.legendGiven && shown(view.secondLegend))
        legendSize(view.secondLegend, width, height, sizes.legendWidth[1], sizes.legendHeight[1]);
    if (furniture.northArrow) {
        const RgbaImage arrow =
            buildNorthArrowImage(northArrowAngle(ctx.camera.heading), 1.0, defaultFontCandidates()).image;
        sizes.northWidth = arrow.width;
        sizes.northHeight = arrow.height;
        sizes.scaleBarSlotHeight = furniture.scaleBar ? scaleBarImageHeight(1.0) : 0;
    }
    const FurnitureBoxes laid = layoutMapFurniture(width, height, 1.0, furniture.legendCorner, sizes);
    for (const PixelBox& box : {laid.legends[0], laid.legends[1], laid.northArrow})
        if (box.width > 0) boxes.push_back(box);
    return boxes;
}

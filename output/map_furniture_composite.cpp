/*
 * Lays the legends, scale bar and north arrow over a captured RGB image at the capture's
 * enlargement factor. When no legend line, scale bar or north arrow is set, compositeMapFurniture
 * hands over to compositeLegend. Otherwise it builds both legends and the furniture pieces, gives
 * all their sizes to layoutMapFurniture, and draws each piece into the box it got. Each piece
 * drawn has its box appended to image.furniture.
 */
#include "output/map_furniture_composite.h"

#include "geometry/legend_composite.h"
#include "geometry/map_furniture_pieces.h"

namespace {

// A piece of width 0 is skipped, so nothing is drawn and its box is not recorded in
// image.furniture.
void composite(CapturedImage& image, const RgbaImage& piece, const PixelBox& box) {
    if (piece.width == 0) return;
    compositeRgba(image.rgb.data(), image.width, image.height, piece, box.left, box.top);
    image.furniture.push_back(box);
}

// Each legend as large as the image holds it, beside or below the other.
RgbaImage legendAt(const LegendState& legend, int factor, const CapturedImage& image) {
    // The legend is fitted to the image less a margin on each side: with margin m it gets at most
    // (width - 2m) by (height - 2m).
    const int margin = furnitureMargin(factor);
    LegendImage built = buildLegendImageToFit(legend.ramp, legend.min, legend.max, legend.label, factor,
                                              image.width - 2 * margin, image.height - 2 * margin);
    makeOpaque(built.image);
    return std::move(built.image);
}

}  // namespace

void compositeMapFurniture(ViewerContext& ctx, int factor, CapturedImage& image) {
    const ViewState& view = ctx.view;
    MapFurniture& furniture = ctx.view.furniture;
    // With none of the three set, the image comes out as compositeLegend alone would make it.
    if (!furniture.legendGiven && !furniture.scaleBar && !furniture.northArrow) {
        compositeLegend(view.legend, factor, image);
        return;
    }
    // Both legends need the first legend to be present and visible. The second also needs its own
    // present flag, but its visible flag is not read.
    const bool legends = view.legend.present && view.legend.visible;
    RgbaImage first, second;
    if (legends) first = legendAt(view.legend, factor, image);
    if (legends && view.secondLegend.present) second = legendAt(view.secondLegend, factor, image);
    const FurniturePieces pieces = buildFurniturePieces(ctx, image.width, image.height, factor);
    // This is called only when a scale bar is asked for, and it gets the bar as built, before the
    // layout places it.
    if (furniture.scaleBar) noteScaleBar(furniture, pieces.scaleBar);

    // The layout sees every size at once, so it can place the pieces around one another. A legend
    // that was not built gives the size of a default RgbaImage.
    FurnitureSizes sizes;
    sizes.legendWidth[0] = first.width;
    sizes.legendHeight[0] = first.height;
    sizes.legendWidth[1] = second.width;
    sizes.legendHeight[1] = second.height;
    addPieceSizes(pieces, furniture, factor, sizes);
    const FurnitureBoxes boxes = layoutMapFurniture(image.width, image.height, factor, furniture.legendCorner, sizes);
    // The pieces are drawn in this order, so where boxes overlap a later opaque piece covers an
    // earlier one.
    composite(image, first, boxes.legends[0]);
    composite(image, second, boxes.legends[1]);
    composite(image, pieces.scaleBarImage, boxes.scaleBar);
    composite(image, pieces.northImage, boxes.northArrow);
}

void compositeLegend(const LegendState& legend, int factor, CapturedImage& image) {
    if (!legend.present || !legend.visible) return;
    const int margin = furnitureMargin(factor);
    LegendImage built = buildLegendImageToFit(legend.ramp, legend.min, legend.max, legend.label, factor,
                                              image.width - 2 * margin, image.height - 2 * margin);
    // A legend that could not be built to fit has width 0 and leaves the image untouched.
    if (built.image.width == 0) return;
    // Opaque over the picture: the legend's pixels then do not depend on what
    // lies beneath, and stay the same in every frame of a series.
    makeOpaque(built.image);
    const PixelBox box =
        legendPlacement(image.width, image.height, built.image.width, built.image.height, factor);
    compositeRgba(image.rgb.data(), image.width, image.height, built.image, box.left, box.top);
    image.furniture.push_back(box);
}

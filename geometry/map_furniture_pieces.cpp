/*
 * Builds the scale bar and north arrow images of one view at one scale, each only when the view's
 * furniture asks for it. addPieceSizes then copies those images' sizes into the layout's sizes. It
 * must be given pieces built for the same furniture and scale.
 */
#include "geometry/map_furniture_pieces.h"

#include "geometry/north_arrow.h"

FurniturePieces buildFurniturePieces(const ViewerContext& ctx, int imageWidth, int imageHeight, double scale) {
    FurniturePieces pieces;
    const MapFurniture& furniture = ctx.view.furniture;
    if (furniture.scaleBar) {
        pieces.scaleBar = planScaleBar(ctx, imageWidth, imageHeight, scale);
        // A plan that hides the bar leaves its image empty.
        if (pieces.scaleBar.shown)
            pieces.scaleBarImage = buildScaleBarImage(pieces.scaleBar.length, scale, defaultFontCandidates()).image;
    }
    if (furniture.northArrow)
        pieces.northImage =
            buildNorthArrowImage(northArrowAngle(ctx.camera.heading), scale, defaultFontCandidates()).image;
    return pieces;
}

void addPieceSizes(const FurniturePieces& pieces, const MapFurniture& furniture, double scale,
                   FurnitureSizes& sizes) {
    sizes.scaleBarWidth = pieces.scaleBarImage.width;
    sizes.scaleBarHeight = pieces.scaleBarImage.height;
    // The slot height depends only on the bar being on, so the slot is kept even when the bar is
    // hidden and its image is empty.
    sizes.scaleBarSlotHeight = furniture.scaleBar ? scaleBarImageHeight(scale) : 0;
    sizes.northWidth = pieces.northImage.width;
    sizes.northHeight = pieces.northImage.height;
}

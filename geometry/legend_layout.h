// Where the map furniture goes in an image: the legends in their corner, the
// scale bar and the north arrow together in a bottom corner the legends leave
// free. The same layout at every size, so images show what the window shows.
#pragma once

#include "geometry/legend_image.h"
#include "model/map_furniture.h"

struct FurnitureSizes {
    // Width 0: the piece is not drawn.
    int legendWidth[2] = {0, 0}, legendHeight[2] = {0, 0};
    int scaleBarWidth = 0, scaleBarHeight = 0;
    // Height kept for the scale bar when it is on but hidden in this view,
    // so the north arrow does not jump; 0 when it is off.
    int scaleBarSlotHeight = 0;
    int northWidth = 0, northHeight = 0;
};

struct FurnitureBoxes {
    PixelBox legends[2];
    PixelBox scaleBar;
    PixelBox northArrow;
};

// The corner of the scale bar and the north arrow: bottom-left, or
// bottom-right when the legends are in the bottom-left.
MapCorner scaleBarCorner(MapCorner legendCorner);

// Margin round(10 x scale) from the image's edges and between pieces (scale
// clamped to 0.25..16). The first legend sits in legendCorner exactly as
// legendPlacement puts a legend in the top-right one (a piece taller or wider
// than the room starts at the top or left edge); the second legend stacks
// beside it away from the corner's top or bottom edge when both fit the
// height, else to its side towards the image's middle. The scale bar sits in
// scaleBarCorner(legendCorner), the north arrow over its slot (or in the
// corner without a scale bar), both against the corner's side edge.
FurnitureBoxes layoutMapFurniture(int imageWidth, int imageHeight, double scale, MapCorner legendCorner,
                                  const FurnitureSizes& sizes);

/*
 * Places the legends, the scale bar and the north arrow as pixel boxes inside an image.
 * layoutMapFurniture derives one margin from the scale and puts the first legend in the chosen
 * corner. It then puts the second legend either stacked past the first or beside it. Last come the
 * scale bar and the north arrow, in the bottom corner scaleBarCorner picks. inCorner computes
 * every box's coordinates, from the piece's size and its offsets from the corner.
 */
#include "geometry/legend_layout.h"

#include <algorithm>
#include <cmath>

namespace {

bool isTop(MapCorner corner) { return corner == MapCorner::topLeft || corner == MapCorner::topRight; }
bool isLeft(MapCorner corner) { return corner == MapCorner::topLeft || corner == MapCorner::bottomLeft; }

// A width x height piece in the corner, `down` pixels further from the
// corner's top or bottom edge and `in` pixels further from its side edge.
PixelBox inCorner(MapCorner corner, int imageWidth, int imageHeight, int width, int height, int margin, int down,
                  int in) {
    PixelBox box;
    box.width = width;
    box.height = height;
    // A piece too wide for the image with a margin on both sides starts at the left edge and drops
    // its `in` offset. For example, an image 100 wide, a piece 90 wide and margin 10 need 110, so
    // left is 0.
    if (isLeft(corner)) box.left = width + 2 * margin <= imageWidth ? margin + in : 0;
    else box.left = std::max(0, imageWidth - margin - width - in);
    const bool fits = height + 2 * margin <= imageHeight;
    // A piece too tall for both margins gets top 0 in either corner, so a bottom-corner piece then
    // hangs from the top edge.
    if (isTop(corner)) box.top = fits ? margin + down : 0;
    else box.top = fits ? std::max(0, imageHeight - margin - height - down) : 0;
    return box;
}

}  // namespace

MapCorner scaleBarCorner(MapCorner legendCorner) {
    return legendCorner == MapCorner::bottomLeft ? MapCorner::bottomRight : MapCorner::bottomLeft;
}

FurnitureBoxes layoutMapFurniture(int imageWidth, int imageHeight, double scale, MapCorner legendCorner,
                                  const FurnitureSizes& sizes) {
    FurnitureBoxes boxes;
    const int margin = furnitureMargin(scale);
    if (sizes.legendWidth[0] > 0) {
        boxes.legends[0] = inCorner(legendCorner, imageWidth, imageHeight, sizes.legendWidth[0],
                                    sizes.legendHeight[0], margin, 0, 0);
        if (sizes.legendWidth[1] > 0) {
            // Stacking needs both heights, the margin between them and both outer margins. For
            // example, heights 40 and 30 with margin 10 need 100 pixels.
            const bool stacked = sizes.legendHeight[0] + sizes.legendHeight[1] + 3 * margin <= imageHeight;
            // Stacked, the second legend is pushed from the corner's top or bottom edge by the
            // first's height plus a margin. Otherwise it is pushed sideways by the first's width
            // plus a margin.
            boxes.legends[1] = stacked ? inCorner(legendCorner, imageWidth, imageHeight, sizes.legendWidth[1],
                                                  sizes.legendHeight[1], margin, sizes.legendHeight[0] + margin, 0)
                                       : inCorner(legendCorner, imageWidth, imageHeight, sizes.legendWidth[1],
                                                  sizes.legendHeight[1], margin, 0, sizes.legendWidth[0] + margin);
        }
    }
    const MapCorner corner = scaleBarCorner(legendCorner);
    if (sizes.scaleBarWidth > 0)
        boxes.scaleBar = inCorner(corner, imageWidth, imageHeight, sizes.scaleBarWidth, sizes.scaleBarHeight,
                                  margin, 0, 0);
    if (sizes.northWidth > 0) {
        // The arrow sits past the larger of the kept slot and the drawn bar's height, so a hidden
        // scale bar still holds its place. With neither, the arrow sits in the corner itself.
        const int slot = std::max(sizes.scaleBarSlotHeight, sizes.scaleBarWidth > 0 ? sizes.scaleBarHeight : 0);
        boxes.northArrow = inCorner(corner, imageWidth, imageHeight, sizes.northWidth, sizes.northHeight, margin,
                                    slot > 0 ? slot + margin : 0, 0);
    }
    return boxes;
}

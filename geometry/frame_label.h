// The label of each frame vemo-render writes (--label): white text on a
// dark box in the top-left corner, clear of the legends beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/legend_image.h"
#include "geometry/text_raster.h"

struct FrameLabelLayout {
    PixelBox box;                    // the dark box, from the image's top-left corner
    std::vector<std::string> lines;  // the text's lines, top to bottom
    int lineHeight = 0;
};

// Text 16 x factor pixels per em, 6 x factor pixels in from the box's edges,
// in lines as textLines breaks them: at the label's own line breaks, and
// between words where the box would otherwise come nearer than the margin of
// the map furniture (furnitureMargin) to a piece in `furniture` that lies
// beside it, at or right of a third of the image's width (a piece further
// left, a legend in the top-left corner, is covered as before). Lines that
// do not fit the image's height are left out; the box never leaves the
// image. A label that fits in one line is one line, as wide as its text.
FrameLabelLayout layoutFrameLabel(const Font& font, const std::string& text, int factor, int imageWidth,
                                  int imageHeight, const std::vector<PixelBox>& furniture);

// The label laid out so into interleaved 8-bit RGB rows (top-down, no
// padding): the box darkened to a quarter, the text blended in white.
void drawFrameLabel(uint8_t* rgb, int width, int height, const Font& font, const std::string& text, int factor,
                    const std::vector<PixelBox>& furniture);

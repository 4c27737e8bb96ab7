// Text from a real font file (TrueType, through FreeType) into images that
// are composited by the program itself, so legends look the same on every GL
// driver and at every screenshot scale.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/colour_ramp.h"

// RGBA8 pixels, rows top-down, 4 bytes per pixel, straight (not
// premultiplied) alpha.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

RgbaImage makeImage(int width, int height, Rgb colour, uint8_t alpha);

// Sets the pixels of a rectangle (top-left at left, top) to colour and alpha;
// the parts outside the image are cut off.
void fillRect(RgbaImage& image, int left, int top, int width, int height, Rgb colour, uint8_t alpha);

// Text as coverage (0..255 per pixel, rows top-down). baseline is the row of
// the baseline from the top; width is the advance of the whole string.
struct TextMask {
    int width = 0;
    int height = 0;
    int baseline = 0;
    std::vector<uint8_t> coverage;
};

struct FontData;  // FreeType library and face, freed with the last copy
struct Font {
    std::shared_ptr<FontData> data;
    std::string path;
};

// Where the regular sans-serif font of the distribution (DejaVu Sans, Debian
// package fonts-dejavu-core) is looked for, in order.
std::vector<std::string> defaultFontCandidates();

// The first candidate that FreeType opens as a font, or nothing with error
// set to "no font for legend text: none of <paths> could be opened (Debian:
// apt-get install fonts-dejavu-core)".
std::optional<Font> openFirstFont(const std::vector<std::string>& candidates, std::string& error);

// UTF-8 text in one line at pixelSize pixels per em (clamped to 1..1000).
// Characters the font lacks show as its missing-glyph box; invalid UTF-8
// bytes as U+FFFD. A tab or line break (LF, CR, VT, FF, NEL, U+2028,
// U+2029) is a space here (textLines breaks lines at them), other control
// characters are left out. Height is the font's ascender to descender at that size,
// so strings of the same size line up. Text beyond 16384 pixels is cut off.
// Same inputs, same pixels.
TextMask rasterText(const Font& font, const std::string& utf8, int pixelSize);

// Blends colour into image through mask, mask's top-left at (x, y); the parts
// outside the image are cut off.
void drawTextMask(RgbaImage& image, const TextMask& mask, int x, int y, Rgb colour);

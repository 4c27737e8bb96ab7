/*
 * Loads a scalable font through FreeType, turns one line of UTF-8 text into a coverage mask, and
 * blends such masks into RGBA images that the program builds itself. openFirstFont yields a Font
 * whose shared FontData owns the FreeType library and face. rasterText sets that face's pixel size
 * on every call, so calls at different sizes on one Font do not disturb each other when made in
 * turn. A picture is made by makeImage, painted with fillRect, then given text by rasterText
 * followed by drawTextMask at the mask's place.
 */
#include "geometry/text_raster.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

// The face is freed before the library that made it. Each pointer is checked because openFirstFont
// can drop a FontData whose library started but whose face never opened.
struct FontData {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FontData() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// Caps the mask's width. Layout also stops once the pen passes it, so very long strings cost no
// more than this.
const int maxTextWidth = 16384;

// Code points of UTF-8 text; a byte that does not start a valid, shortest
// sequence becomes U+FFFD and decoding goes on with the next byte.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> codes;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char first = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the leading byte's high bits: 0xxxxxxx gives 1, 110xxxxx
        // gives 2, 1110xxxx gives 3 and 11110xxx gives 4. A stray continuation byte or 0xF8..0xFF
        // gives 0, which is invalid.
        int length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
        uint32_t code = length == 1 ? first : length == 2 ? first & 0x1F : length == 3 ? first & 0x0F : first & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next >> 6) == 2;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms are rejected. C0 80 decodes to 0, which is below 0x80, so C0 becomes
        // U+FFFD. The lone 80 that follows has length 0 and becomes a second U+FFFD.
        const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= shortest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        codes.push_back(valid ? code : 0xFFFD);
        // Stepping a single byte on failure keeps a truncated sequence from swallowing the valid
        // characters after it.
        i += valid ? length : 1;
    }
    return codes;
}

// Tab, line breaks and the other spacing controls: in one line of text they
// stand for a space. Fonts map them to their missing-glyph box.
bool isBreakingSpace(uint32_t code) {
    // 0x09..0x0D covers tab, LF, VT, FF and CR, and 0x85 is NEL.
    return (code >= 0x09 && code <= 0x0D) || code == 0x85 || code == 0x2028 || code == 0x2029;
}

// The other control characters have no picture at all.
bool isControl(uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

RgbaImage makeImage(int width, int height, Rgb colour, uint8_t alpha) {
    RgbaImage image;
    // Negative sizes give an empty image rather than a failed resize.
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    // The product is taken in size_t so that large images do not overflow int.
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (size_t p = 0; p < image.pixels.size(); p += 4) {
        image.pixels[p] = colour.r;
        image.pixels[p + 1] = colour.g;
        image.pixels[p + 2] = colour.b;
        image.pixels[p + 3] = alpha;
    }
    return image;
}

void fillRect(RgbaImage& image, int left, int top, int width, int height, Rgb colour, uint8_t alpha) {
    // The loop ranges are clipped to the image, so a zero or negative width or height draws
    // nothing. Pixels are overwritten, not blended.
    for (int y = std::max(top, 0); y < std::min(top + height, image.height); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, image.width); ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = alpha;
        }
}

std::vector<std::string> defaultFontCandidates() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf"};
}

std::optional<Font> openFirstFont(const std::vector<std::string>& candidates, std::string& error) {
    for (const std::string& path : candidates) {
        // Each candidate gets its own library. When its face fails, data goes out of scope and
        // frees that library before the next try.
        auto data = std::make_shared<FontData>();
        // A library that cannot start ends the search at once, since no later path could do
        // better.
        if (FT_Init_FreeType(&data->library) != 0) {
            error = "no font for legend text: FreeType could not start";
            return std::nullopt;
        }
        // Bitmap-only faces are skipped because rasterText needs any pixel size.
        if (FT_New_Face(data->library, path.c_str(), 0, &data->face) != 0 || !FT_IS_SCALABLE(data->face)) continue;
        return Font{data, path};
    }
    std::string list;
    for (const std::string& path : candidates) list += (list.empty() ? "" : ", ") + path;
    error = "no font for legend text: none of " + (list.empty() ? std::string("(no paths)") : list) +
            " could be opened (Debian: apt-get install fonts-dejavu-core)";
    return std::nullopt;
}

TextMask rasterText(const Font& font, const std::string& utf8, int pixelSize) {
    TextMask mask;
    if (!font.data || !font.data->face) return mask;
    FT_Face face = font.data->face;
    pixelSize = std::clamp(pixelSize, 1, 1000);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return mask;
    // Metrics are 26.6 fixed point. The ascender is rounded up, and the negative descender is
    // floored by the shift, so the height rounds outward. For example, an ascender of 915/64 px
    // gives (915+63)>>6 = 15.
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descender = static_cast<int>(face->size->metrics.descender >> 6);  // negative
    mask.baseline = ascender;
    mask.height = std::max(1, ascender - descender);

    struct Placed {
        int left, top, width, rows;
        std::vector<uint8_t> coverage;
    };
    // Glyphs are kept with their places because the mask's width is known only after the whole pen
    // run.
    std::vector<Placed> glyphs;
    long pen = 0;  // 26.6 fixed point
    FT_UInt previous = 0;
    int right = 0;
    for (uint32_t code : decodeUtf8(utf8)) {
        if ((pen >> 6) > maxTextWidth) break;
        if (isBreakingSpace(code)) code = ' ';
        else if (isControl(code)) continue;
        // Index 0 is the font's missing glyph, which is still loaded and drawn as its box.
        FT_UInt index = FT_Get_Char_Index(face, code);
        // Kerning applies only between two glyphs the font has.
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector kerning{};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning) == 0) pen += kerning.x;
        }
        previous = index;
        // A glyph that fails to load adds nothing, not even its advance.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // bitmap_top is measured upwards from the baseline, so it is subtracted from the baseline
        // row.
        Placed placed{static_cast<int>((pen >> 6) + slot->bitmap_left), mask.baseline - slot->bitmap_top,
                      static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), {}};
        // Rendered glyphs are 8-bit grey flowing down; anything else is left out.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer && bitmap.pitch >= placed.width) {
            placed.coverage.resize(static_cast<size_t>(placed.width) * placed.rows);
            for (int r = 0; r < placed.rows; ++r)
                std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch, placed.width,
                            placed.coverage.begin() + static_cast<ptrdiff_t>(r) * placed.width);
            // right catches ink that overhangs the advance, such as a final italic letter.
            right = std::max(right, placed.left + placed.width);
            glyphs.push_back(std::move(placed));
        }
        // Glyphs without a bitmap, like the space, still move the pen.
        pen += slot->advance.x;
    }
    // The width is the larger of the rounded-up advance and the rightmost ink. Empty text gives a
    // 1-pixel-wide mask.
    mask.width = std::clamp(std::max(static_cast<int>((pen + 63) >> 6), right), 1, maxTextWidth);
    mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0);
    for (const Placed& g : glyphs)
        for (int r = 0; r < g.rows; ++r) {
            int y = g.top + r;
            if (y < 0 || y >= mask.height) continue;
            for (int c = 0; c < g.width; ++c) {
                int x = g.left + c;
                if (x < 0 || x >= mask.width) continue;
                uint8_t& cell = mask.coverage[static_cast<size_t>(y) * mask.width + x];
                // Where glyphs overlap, the stronger coverage wins instead of the two adding past
                // 255.
                cell = std::max(cell, g.coverage[static_cast<size_t>(r) * g.width + c]);
            }
        }
    return mask;
}

void drawTextMask(RgbaImage& image, const TextMask& mask, int x, int y, Rgb colour) {
    for (int r = 0; r < mask.height; ++r) {
        // The sums are done in long long so that a far-off x or y cannot overflow int.
        long long row = static_cast<long long>(y) + r;
        if (row < 0 || row >= image.height) continue;
        for (int c = 0; c < mask.width; ++c) {
            long long column = static_cast<long long>(x) + c;
            if (column < 0 || column >= image.width) continue;
            int a = mask.coverage[static_cast<size_t>(r) * mask.width + c];
            if (a == 0) continue;
            uint8_t* p = &image.pixels[(static_cast<size_t>(row) * image.width + static_cast<size_t>(column)) * 4];
            // Straight alpha "over": colour weighted by coverage, the
            // pixel's own alpha raised towards opaque.
            auto mix = [a](int under, int over) { return static_cast<uint8_t>((over * a + under * (255 - a) + 127) / 255); };
            p[0] = mix(p[0], colour.r);
            p[1] = mix(p[1], colour.g);
            p[2] = mix(p[2], colour.b);
            // An opaque pixel stays opaque. With p[3] = 255 and a = 128, the result is 128 +
            // (32385+127)/255 = 128 + 127 = 255.
            p[3] = static_cast<uint8_t>(a + (p[3] * (255 - a) + 127) / 255);
        }
    }
}

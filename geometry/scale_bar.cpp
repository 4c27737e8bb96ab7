/*
 * Chooses a round ground length for the scale bar and draws its image: the length's text on a
 * line, with the bar below it. Every size passes through scaled, so the image height depends only
 * on scale while the width follows the bar or the text.
 */
#include "geometry/scale_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const Rgb ink{20, 20, 20};
const Rgb paper{255, 255, 255};
const Rgb panel{235, 235, 235};

// NaN scale becomes 1 and any other is clamped; sizes never round below 1 pixel.
int scaled(double size, double scale) {
    const double s = std::isnan(scale) ? 1.0 : std::clamp(scale, 0.25, 16.0);
    return std::max(1, static_cast<int>(std::lround(size * s)));
}

}  // namespace

ScaleBarLength roundScaleBarLength(double pixelsPerMetre, int maxPixels) {
    ScaleBarLength length;
    if (!(pixelsPerMetre > 0) || !std::isfinite(pixelsPerMetre) || maxPixels < 1) return length;
    const double longest = maxPixels / pixelsPerMetre;
    if (!(longest > 0) || !std::isfinite(longest)) return length;
    // From the decade at or above the longest length downwards; a ratio of
    // a hair over the limit (from rounding 10^k) still counts as fitting.
    const int top = static_cast<int>(std::clamp(std::ceil(std::log10(longest)), -300.0, 300.0));
    for (int e = top; e >= top - 2; --e) {
        for (int mantissa : {5, 2, 1}) {
            // m x 10^e as the nearest double to the decimal (0.2, not 0.2000000001).
            const double metres = e >= 0 ? mantissa * std::pow(10.0, e) : mantissa / std::pow(10.0, -e);
            if (metres > longest * (1 + 1e-12)) continue;
            const double pixels = std::round(metres * pixelsPerMetre);
            // The largest fitting candidate rounds to under a pixel, so every smaller one would
            // too, and the empty length is returned.
            if (pixels < 1) return length;
            length.metres = metres;
            // Rounding can exceed maxPixels by one, so the count is capped.
            length.pixels = static_cast<int>(std::min<double>(pixels, maxPixels));
            length.text = scaleBarText(metres);
            return length;
        }
    }
    return length;
}

std::string scaleBarText(double metres) {
    const bool km = metres >= 1000;
    char text[64];
    // %.6g drops trailing zeros: 1500 gives "1.5 km".
    std::snprintf(text, sizeof text, "%.6g %s", km ? metres / 1000 : metres, km ? "km" : "m");
    return text;
}

int scaleBarImageHeight(double scale) {
    // Padding above and below, the text line, the gap and the bar.
    return 2 * scaled(6, scale) + scaled(16, scale) + scaled(3, scale) + scaled(6, scale);
}

ScaleBarImage buildScaleBarImage(const ScaleBarLength& length, double scale,
                                 const std::vector<std::string>& fontCandidates) {
    ScaleBarImage result;
    const int pad = scaled(6, scale), line = scaled(16, scale), gap = scaled(3, scale);
    const int barHeight = scaled(6, scale), outline = scaled(1, scale);
    const std::optional<Font> font = openFirstFont(fontCandidates, result.error);
    const TextMask text = font ? rasterText(*font, length.text, scaled(12, scale)) : TextMask{};
    // Keeps the bar wide enough that its white right half stays at least one pixel wide inside the
    // outline.
    const int bar = std::max(length.pixels, 2 * outline + 2);
    // Text wider than the bar widens the image, and the bar is then centred under it.
    const int inner = std::max(bar, text.width);
    result.image = makeImage(2 * pad + inner, scaleBarImageHeight(scale), panel, 255);
    // The text sits on the bottom of its line, close over the bar.
    drawTextMask(result.image, text, pad + (inner - text.width) / 2, pad + line - text.height, ink);
    result.bar = {pad + (inner - bar) / 2, pad + line + gap, bar, barHeight};
    const PixelBox& b = result.bar;
    // The whole bar is filled with ink first, and then the inside of its right half is painted
    // white, leaving an ink outline and a solid left half.
    fillRect(result.image, b.left, b.top, b.width, b.height, ink, 255);
    fillRect(result.image, b.left + b.width / 2, b.top + outline, b.width - b.width / 2 - outline,
             b.height - 2 * outline, paper, 255);
    return result;
}

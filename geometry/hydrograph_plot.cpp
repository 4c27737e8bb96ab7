/*
 * Draws a hydrograph into an opaque white RGBA image. A first pass over the points sets the x
 * range from every finite step and the y range from valid, finite values only. Axes, quarter
 * ticks, the joined line and a small cross on each usable point are then drawn with integer line
 * steps and bounds-checked pixel writes. Text goes on last, and only when a font can be opened, so
 * the plot itself never depends on a font.
 */
#include "geometry/hydrograph_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Coordinates outside the image are dropped here, so markers and ticks near an edge need no checks
// by the caller. Alpha is always set to 255.
void putPixel(RgbaImage& image, int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = 255;
}

// Bresenham's line with one error term that covers every octant; both ends are drawn. For example,
// (0,0) to (2,1) gives dx=2, dy=-1 and err=1, and plots (0,0), (1,1), (2,1).
void drawLine(RgbaImage& image, int x0, int y0, int x1, int y1, Rgb colour) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        putPixel(image, x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// For example, 1234.5 becomes "1235" and 0.000012 becomes "1.2e-05".
std::string numberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

}  // namespace

RgbaImage plotHydrograph(const std::vector<PlotPoint>& points, const std::string& title,
                         const std::string& quantity, int width, int height,
                         const std::vector<std::string>& fontCandidates, std::string& error,
                         const PlotXAxis& xAxis) {
    // These minimums keep the plot area positive: right is at least 140 against left 70, and
    // bottom at least 80 against top 36.
    width = std::clamp(width, 160, 4000);
    height = std::clamp(height, 120, 4000);
    RgbaImage image = makeImage(width, height, Rgb{255, 255, 255}, 255);
    const Rgb ink{0, 0, 0}, line{0, 60, 200};
    const int left = 70, right = width - 20, top = 36, bottom = height - 40;

    double stepLow = 0, stepHigh = 1, low = 0, high = 1;
    bool anyStep = false, anyValue = false;
    for (const PlotPoint& p : points) {
        if (!std::isfinite(p.step)) continue;
        stepLow = anyStep ? std::min(stepLow, p.step) : p.step;
        stepHigh = anyStep ? std::max(stepHigh, p.step) : p.step;
        anyStep = true;
        if (!p.valid || !std::isfinite(p.value)) continue;
        low = anyValue ? std::min(low, p.value) : p.value;
        high = anyValue ? std::max(high, p.value) : p.value;
        anyValue = true;
    }
    // A single step or a constant value would divide by zero in px or py. All values of 3, for
    // example, become the range 2.5 to 3.5.
    if (stepHigh <= stepLow) stepHigh = stepLow + 1;
    if (high <= low) {
        high = low + 0.5;
        low -= 0.5;
    }
    // py subtracts from bottom, so higher values sit on rows nearer the top.
    auto px = [&](double step) { return left + static_cast<int>(std::lround((step - stepLow) / (stepHigh - stepLow) * (right - left))); };
    auto py = [&](double value) { return bottom - static_cast<int>(std::lround((value - low) / (high - low) * (bottom - top))); };

    drawLine(image, left, top, left, bottom, ink);
    drawLine(image, left, bottom, right, bottom, ink);
    for (int k = 0; k <= 4; ++k) {
        const int y = top + (bottom - top) * k / 4, x = left + (right - left) * k / 4;
        drawLine(image, left - 4, y, left, y, ink);
        drawLine(image, x, bottom, x, bottom + 4, ink);
    }
    // Clearing previous at an unusable point keeps the line from bridging a gap of no-data.
    const PlotPoint* previous = nullptr;
    for (const PlotPoint& p : points) {
        const bool usable = p.valid && std::isfinite(p.value) && std::isfinite(p.step);
        if (usable && previous) drawLine(image, px(previous->step), py(previous->value), px(p.step), py(p.value), line);
        if (usable) {
            for (int d = -1; d <= 1; ++d) {
                putPixel(image, px(p.step) + d, py(p.value), line);
                putPixel(image, px(p.step), py(p.value) + d, line);
            }
        }
        previous = usable ? &p : nullptr;
    }

    std::optional<Font> font = openFirstFont(fontCandidates, error);
    if (!font) return image;
    auto label = [&](const std::string& text, int size, int x, int y, bool alignRight, bool centre) {
        TextMask mask = rasterText(*font, text, size);
        int at = alignRight ? x - mask.width : centre ? x - mask.width / 2 : x;
        // A long end label (a date) stays inside the picture rather than lose its end.
        at = std::max(0, std::min(at, width - mask.width));
        drawTextMask(image, mask, at, y - mask.baseline, ink);
    };
    label(title, 16, width / 2, 22, false, true);
    label(numberText(high), 12, left - 6, top + 4, true, false);
    label(numberText(low), 12, left - 6, bottom + 4, true, false);
    const auto xText = [&](double x) { return xAxis.text ? xAxis.text(x) : numberText(x); };
    label(xText(stepLow), 12, left, bottom + 20, false, true);
    label(xText(stepHigh), 12, right, bottom + 20, false, true);
    label(xAxis.name, 12, (left + right) / 2, height - 6, false, true);
    label(quantity, 12, 6, top - 8, false, false);
    return image;
}

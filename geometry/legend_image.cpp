#include "geometry/legend_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/colour_ramp.h"
#include "geometry/text_lines.h"

namespace {

const Rgb ink{20, 20, 20};
const Rgb panel{235, 235, 235};
const uint8_t panelAlpha = 200;

// Trailing zeros of a fixed-point number cut, "-0" made "0".
std::string trimmed(std::string text) {
    if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 12), value);
    return buffer;
}

TextMask croppedMask(const TextMask& mask, int width) {
    TextMask cropped = mask;
    cropped.width = width;
    cropped.coverage.assign(static_cast<size_t>(width) * mask.height, 0);
    for (int r = 0; r < mask.height; ++r)
        std::copy_n(mask.coverage.begin() + static_cast<ptrdiff_t>(r) * mask.width, width,
                    cropped.coverage.begin() + static_cast<ptrdiff_t>(r) * width);
    return cropped;
}

// The label in at most maxLines lines no wider than maxWidth (textLines);
// a line wider than that is cut off there.
template <class Text>
std::vector<TextMask> wrappedTitle(const Text& text, const std::string& label, int maxWidth, size_t maxLines) {
    std::vector<TextMask> lines;
    if (!hasVisibleText(label)) return lines;
    for (const std::string& line : textLines(label, maxWidth, maxLines, [&](const std::string& t) {
             return text(t).width;
         })) {
        TextMask mask = text(line);
        if (mask.width > maxWidth) mask = croppedMask(mask, maxWidth);
        lines.push_back(std::move(mask));
    }
    return lines;
}

}  // namespace

std::vector<double> niceTicks(double min, double max, int maxCount) {
    std::vector<double> ticks;
    if (maxCount < 1 || !std::isfinite(min) || !std::isfinite(max)) return ticks;
    if (min > max) std::swap(min, max);
    const double span = max - min;
    if (!std::isfinite(span)) return ticks;
    if (span == 0) return {min == 0 ? 0.0 : min};
    // Tick numbers k stay below 2^52, where k + 1 is still another double:
    // a range tiny against its size (1 .. 1 + 2e-16) gets no inner tick
    // rather than a count that never ends.
    constexpr double kLargestTickNumber = 4503599627370496.0;
    // A span below the smallest double over maxCount has no logarithm: start
    // from the smallest exponent a double reaches.
    const double magnitude = std::floor(std::log10(span / maxCount));
    int exponent = std::isfinite(magnitude) ? static_cast<int>(std::clamp(magnitude, -330.0, 330.0)) : -330;
    // Candidates 1, 2, 5 x 10^e upwards; the first with few enough ticks.
    for (int attempt = 0; attempt < 8; ++attempt) {
        for (int mantissa : {1, 2, 5}) {
            int e = exponent + attempt;
            // step = mantissa x 10^e; a tick k x step is computed as
            // k x mantissa / 10^-e for negative e, which keeps decimals exact
            // (below 1e-308, where 10^-e is no double, as k x step).
            double power = std::pow(10.0, std::abs(e));
            const bool divide = e < 0 && std::isfinite(power);
            double step = e >= 0 ? mantissa * power : divide ? mantissa / power : mantissa * std::pow(10.0, e);
            if (!(step > 0) || !std::isfinite(step)) continue;
            double first = std::ceil(min / step - 1e-9);
            double last = std::floor(max / step + 1e-9);
            if (!(std::fabs(first) < kLargestTickNumber && std::fabs(last) < kLargestTickNumber)) continue;
            if (last - first + 1 > maxCount) continue;
            for (double k = first; k <= last; ++k) {
                double value = e >= 0 ? k * mantissa * power : divide ? k * mantissa / power : k * step;
                if (value == 0) value = 0.0;
                // Neighbouring ticks that round to one double are one tick.
                if (!std::isfinite(value) || (!ticks.empty() && value <= ticks.back())) continue;
                ticks.push_back(value);
            }
            return ticks;
        }
    }
    return ticks;
}

std::string legendNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    double magnitude = std::fabs(value);
    if (magnitude == 0) return "0";
    if (magnitude < 0.001 || magnitude >= 99999.5) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2e", value);
        std::string text = buffer;  // d.dde+XX: mantissa zeros cut
        size_t e = text.find('e');
        std::string mantissa = trimmed(text.substr(0, e));
        return mantissa + text.substr(e);
    }
    int digitsBeforePoint = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    return trimmed(fixed(value, 4 - digitsBeforePoint));
}

std::string tickLabel(double value, double step) {
    if (!(step > 0) || !std::isfinite(step)) return legendNumber(value);
    double magnitude = std::max(std::fabs(value), step);
    if (magnitude >= 99999.5 || step < 0.001) return legendNumber(value);
    int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    return trimmed(fixed(value, decimals));
}

namespace {

int defaultBarHeight(double s) { return std::max(2, static_cast<int>(std::lround(200 * s))); }

// The shortest bar at scale s: its end labels two lines of tick text apart.
int shortestBarHeight(double s) { return std::max(2, static_cast<int>(std::lround(24 * s))); }

// The legend at scale s (clamped) with a bar of barHeight rows; a bar
// shorter than the usual one gets proportionally fewer round ticks.
LegendImage buildLegend(const ColourRamp& ramp, double min, double max, const std::string& label, double s,
                        int barHeight, const std::vector<std::string>& fontCandidates) {
    LegendImage legend;
    auto px = [s](double size) { return std::max(1, static_cast<int>(std::lround(size * s))); };
    const int pad = px(8), titleSize = px(14), labelSize = px(12), gap = px(4), tickLength = px(5);
    const int barWidth = px(18), tickThickness = px(1);
    barHeight = std::max(2, barHeight);
    const int tickCount = std::min(6, static_cast<int>(6LL * barHeight / defaultBarHeight(s)));

    std::optional<Font> font = openFirstFont(fontCandidates, legend.error);
    auto text = [&](const std::string& t, int size) { return font ? rasterText(*font, t, size) : TextMask{}; };

    const bool flat = !(std::isfinite(min) && std::isfinite(max)) || min == max;
    struct Label {
        double t;  // 0 at the bottom (min), 1 at the top (max)
        std::string text;
    };
    std::vector<Label> labels;
    if (flat) {
        labels.push_back({0.5, legendNumber(std::isfinite(min) ? min : max)});
    } else {
        labels.push_back({1, legendNumber(max)});
        labels.push_back({0, legendNumber(min)});
        std::vector<double> ticks = niceTicks(min, max, tickCount);
        double step = ticks.size() >= 2 ? std::fabs(ticks[1] - ticks[0]) : 0;
        for (double v : ticks) labels.push_back({(v - min) / (max - min), tickLabel(v, step)});
    }
    std::vector<TextMask> masks;
    int labelWidth = 0;
    for (const Label& l : labels) {
        masks.push_back(text(l.text, labelSize));
        labelWidth = std::max(labelWidth, masks.back().width);
    }
    // Digits stand between the baseline and about 0.73 em above it: their
    // middle goes on the tick row.
    const TextMask probe = text("0", labelSize);
    const int above = probe.height > 0 ? probe.baseline - static_cast<int>(std::lround(0.36 * labelSize)) : 0;
    const int below = probe.height - above;

    // A long label wraps to the width of the bar and its tick labels (or a
    // short title's width, whichever is wider) in up to three lines, and is
    // cut after them, rather than widening the legend over the image.
    const int bodyWidth = barWidth + tickLength + gap + labelWidth;
    const std::vector<TextMask> titleLines = label.empty() ? std::vector<TextMask>{}
        : wrappedTitle([&](const std::string& t) { return text(t, titleSize); }, label, std::max(bodyWidth, px(150)), 3);
    int titleWidth = 0, titleHeight = 0;
    for (const TextMask& line : titleLines) {
        titleWidth = std::max(titleWidth, line.width);
        titleHeight += line.height;
    }
    const int titleBottom = titleHeight > 0 ? pad + titleHeight + gap : pad;
    legend.bar = {pad, std::max(titleBottom, pad + above), barWidth, barHeight};
    const int labelLeft = legend.bar.left + barWidth + tickLength + gap;
    const int width = pad + std::max(titleWidth, bodyWidth) + pad;
    const int height = legend.bar.top + barHeight + std::max(pad, below + gap);
    legend.image = makeImage(width, height, panel, panelAlpha);

    if (titleHeight > 0) {
        legend.title = {pad, pad, titleWidth, titleHeight};
        int top = pad;
        for (const TextMask& line : titleLines) {
            drawTextMask(legend.image, line, pad, top, ink);
            top += line.height;
        }
    }
    for (int r = 0; r < barHeight; ++r) {
        int index = flat ? 128 : static_cast<int>(std::lround((barHeight - 1 - r) * 255.0 / (barHeight - 1)));
        fillRect(legend.image, legend.bar.left, legend.bar.top + r, barWidth, 1, ramp.entries[index], 255);
    }
    auto rowOf = [&](double t) { return legend.bar.top + static_cast<int>(std::lround((1 - t) * (barHeight - 1))); };
    std::vector<int> endRows;
    for (size_t k = 0; k < labels.size(); ++k) {
        int row = rowOf(labels[k].t);
        bool isEnd = k < (flat ? 1u : 2u);
        if (!isEnd) {
            // An inner tick too near an end label (or on it) would overprint it.
            bool crowded = false;
            for (int end : endRows) crowded = crowded || std::abs(row - end) < probe.height;
            if (crowded) continue;
        } else {
            endRows.push_back(row);
        }
        fillRect(legend.image, legend.bar.left + barWidth, row - tickThickness / 2, tickLength, tickThickness, ink, 255);
        drawTextMask(legend.image, masks[k], labelLeft, row - above, ink);
        legend.tickRows.push_back(row);
        legend.tickTexts.push_back(labels[k].text);
    }
    return legend;
}

double clampedScale(double scale) { return std::isnan(scale) ? 1.0 : std::clamp(scale, 0.25, 16.0); }

}  // namespace

int furnitureMargin(double scale) { return static_cast<int>(std::lround(10 * clampedScale(scale))); }

LegendImage buildLegendImageWithFonts(const ColourRamp& ramp, double min, double max, const std::string& label,
                                      double scale, const std::vector<std::string>& fontCandidates) {
    const double s = clampedScale(scale);
    return buildLegend(ramp, min, max, label, s, defaultBarHeight(s), fontCandidates);
}

LegendImage buildLegendImage(const ColourRamp& ramp, double min, double max, const std::string& label, double scale) {
    return buildLegendImageWithFonts(ramp, min, max, label, scale, defaultFontCandidates());
}

LegendImage buildLegendImageToFit(const ColourRamp& ramp, double min, double max, const std::string& label,
                                  double scale, int maxWidth, int maxHeight) {
    const std::vector<std::string> fonts = defaultFontCandidates();
    auto fits = [&](const LegendImage& legend) {
        return legend.image.width <= maxWidth && legend.image.height <= maxHeight;
    };
    double s = clampedScale(scale);
    // Each round that does not fit shrinks the scale by 5 % or more, from at
    // most 16 down to 0.25: fewer than 90 rounds.
    for (int round = 0; round < 90 && maxWidth > 0 && maxHeight > 0; ++round) {
        LegendImage legend = buildLegend(ramp, min, max, label, s, defaultBarHeight(s), fonts);
        if (fits(legend)) return legend;
        // The bar gives up the rows the legend has too many, as far as it can.
        const int overflow = std::max(0, legend.image.height - maxHeight);
        const int bar = std::max(shortestBarHeight(s), legend.bar.height - overflow);
        if (bar != legend.bar.height) legend = buildLegend(ramp, min, max, label, s, bar, fonts);
        if (fits(legend)) return legend;
        // Still too large: all of it smaller, down to the smallest scale.
        const double shrink = std::min(static_cast<double>(maxWidth) / legend.image.width,
                                       static_cast<double>(maxHeight) / legend.image.height);
        if (s <= 0.25) break;
        s = std::max(0.25, s * std::min(shrink, 0.95));
    }
    LegendImage none;
    none.error = "the legend does not fit the image";
    return none;
}

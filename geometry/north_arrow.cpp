/*
 * Draws the north arrow as an opaque square image by supersampling: each pixel averages 4 x 4
 * sample points, each turned back by the angle into the upright figure's frame and coloured by
 * which part of the figure it falls in. Samples in the dart's left triangle are ink, in its right
 * triangle white with an ink band along its edges, and elsewhere they blend panel toward ink by
 * the "N" mask's coverage. The font error string is passed to openFirstFont to be filled, and an
 * empty letter mask leaves the "N" out. northArrowAngle reduces a camera heading to the angle this
 * drawing takes.
 */
#include "geometry/north_arrow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};

double cross(Point a, Point b, Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// A point counts as inside when no two of the three cross products have opposite signs, so either
// winding works and points on an edge count as inside.
bool inTriangle(Point a, Point b, Point c, Point p) {
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// The projection of p onto the segment is clamped to [0, 1], so past either end the distance is to
// that end; a zero-length segment gives the distance to a.
double segmentDistance(Point a, Point b, Point p) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

double northArrowAngle(double headingDegrees) {
    if (!std::isfinite(headingDegrees)) return 0;
    // fmod keeps the sign of its argument: heading 90 gives -90, then 270 after adding 360;
    // heading -360 gives 0.
    double angle = std::fmod(-headingDegrees, 360.0);
    if (angle < 0) angle += 360;
    // A tiny negative angle plus 360 can round to exactly 360, and -0.0 also compares equal to 0,
    // so both come out as plain 0.
    return angle >= 360 || angle == 0 ? 0.0 : angle;
}

NorthArrowImage buildNorthArrowImage(double angleDegrees, double scale,
                                     const std::vector<std::string>& fontCandidates) {
    NorthArrowImage result;
    // A NaN scale falls back to 1; for example scale 1 gives a 52-pixel side and scale 0.25 gives
    // 13, with never fewer than 8.
    const double s = std::isnan(scale) ? 1.0 : std::clamp(scale, 0.25, 16.0);
    const int side = std::max(8, static_cast<int>(std::lround(52 * s)));
    const double r = side / 2.0;
    const std::optional<Font> font = openFirstFont(fontCandidates, result.error);
    const TextMask letter = font ? rasterText(*font, "N", std::max(1, static_cast<int>(std::lround(14 * s))))
                                 : TextMask{};

    // The upright figure, about the centre, y downwards.
    const Point tip{0, -0.28 * r}, left{-0.34 * r, 0.78 * r}, right{0.34 * r, 0.78 * r}, notch{0, 0.50 * r};
    const double outline = std::max(0.6, 1.2 * s);
    // Centres the letter on x = 0 at y = -0.58 r, beyond the tip at -0.28 r, since y grows
    // downwards.
    const Point letterOrigin{-letter.width / 2.0, -0.58 * r - letter.height / 2.0};

    const double turn = (std::isfinite(angleDegrees) ? angleDegrees : 0) * kPi / 180;
    const double c = std::cos(turn), sn = std::sin(turn);
    const Rgb ink{20, 20, 20}, paper{255, 255, 255}, panel{235, 235, 235};
    result.image = makeImage(side, side, panel, 255);
    constexpr int kSamples = 4;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum[3] = {0, 0, 0};
            for (int b = 0; b < kSamples; ++b)
                for (int a = 0; a < kSamples; ++a) {
                    // Sample offsets are 0.125, 0.375, 0.625 and 0.875 of a pixel, measured from
                    // the square's centre.
                    const double vx = x + (a + 0.5) / kSamples - r, vy = y + (b + 0.5) / kSamples - r;
                    // Turned back into the upright figure.
                    const Point p{vx * c + vy * sn, -vx * sn + vy * c};
                    Rgb colour = panel;
                    // The left triangle is tested first, so samples on the shared tip-notch edge
                    // come out ink.
                    if (inTriangle(tip, left, notch, p)) {
                        colour = ink;
                    } else if (inTriangle(tip, notch, right, p)) {
                        const double edge = std::min({segmentDistance(tip, notch, p), segmentDistance(notch, right, p),
                                                      segmentDistance(right, tip, p)});
                        colour = edge < outline ? ink : paper;
                    } else if (letter.width > 0) {
                        const int lx = static_cast<int>(std::floor(p.x - letterOrigin.x));
                        const int ly = static_cast<int>(std::floor(p.y - letterOrigin.y));
                        if (lx >= 0 && ly >= 0 && lx < letter.width && ly < letter.height) {
                            // The mask is row-major with letter.width bytes per row; coverage
                            // 0..255 becomes a 0..1 blend weight from panel to ink.
                            const double k = letter.coverage[static_cast<size_t>(ly) * letter.width + lx] / 255.0;
                            colour = {static_cast<uint8_t>(std::lround(panel.r + k * (ink.r - panel.r))),
                                      static_cast<uint8_t>(std::lround(panel.g + k * (ink.g - panel.g))),
                                      static_cast<uint8_t>(std::lround(panel.b + k * (ink.b - panel.b)))};
                        }
                    }
                    sum[0] += colour.r;
                    sum[1] += colour.g;
                    sum[2] += colour.b;
                }
            // Only the three colour bytes are written; alpha stays at the 255 that makeImage set.
            uint8_t* pixel = &result.image.pixels[(static_cast<size_t>(y) * side + x) * 4];
            for (int k = 0; k < 3; ++k)
                pixel[k] = static_cast<uint8_t>(std::lround(sum[k] / (kSamples * kSamples)));
        }
    return result;
}

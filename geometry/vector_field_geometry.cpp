// Vector-field arrows: one horizontal segment from the cell centre along
// (u, v), on the sampled cells of the window.
#include "geometry/vector_field_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "geometry/colour_ramp.h"
#include "geometry/grid_geometry.h"
#include "model/alloc_report.h"

namespace {

// First multiple of step at or after begin, and how many lie before end.
struct Samples {
    // A count of 0 means no sample lies in the range.
    int64_t first = 0, count = 0;
};

// The rounding up assumes begin >= 0, because division truncates. Samples are global multiples of
// step, so the sampled cells stay put as the window pans. Example: begin 5, end 17, step 4 gives
// first 8 and count (16-8)/4+1 = 3, which are cells 8, 12 and 16.
Samples samplesIn(int64_t begin, int64_t end, int64_t step) {
    Samples s;
    s.first = (begin + step - 1) / step * step;
    s.count = end > s.first ? (end - 1 - s.first) / step + 1 : 0;
    return s;
}

// empty is cleared so that callers tell a failure apart from having nothing to draw.
VectorFieldGeometry allocationFailure() {
    reportAllocationFailure(AllocatedKind::floats);
    VectorFieldGeometry g;
    g.empty = false;
    g.failed = true;
    return g;
}

}  // namespace

VectorFieldGeometry computeVectorFieldGeometry(const VectorFieldLayer& field, double x0, double y0,
                                               double extentX, double extentY, double originX,
                                               double originY) {
    VectorFieldGeometry g;
    const GridWindow w = gridWindow(field.width, field.height, field.xll, field.yll,
                                    field.cellSize, x0, y0, extentX, extentY);
    // A window outside the grid, or missing value arrays, leaves empty true.
    if (w.i1 <= w.i0 || w.j1 <= w.j0) return g;
    if (!field.baseValues || !field.uValues || !field.vValues) return g;
    g.empty = false;

    // A step of 0 would divide by zero; it samples every cell like a step of 1.
    const int64_t step = std::max<int64_t>(field.sampleStep, 1);
    const Samples columns = samplesIn(w.i0, w.i1, step), rows = samplesIn(w.j0, w.j1, step);
    const bool heads = field.style.arrowScale > 0;
    const double scale = heads ? field.style.arrowScale : 1.0;
    const int64_t verticesPerArrow = heads ? 6 : 2;
    const bool byRamp = field.style.hasRamp && field.style.rampReady;
    const int64_t segments = columns.count * rows.count;
    // segments counts every sampled cell, including no-data ones that are skipped later, so this
    // bounds the vertex count. The check keeps vertexCount within int32 and comes before
    // reserving.
    if (verticesPerArrow * segments > INT32_MAX) return allocationFailure();
    try {
        g.positions.reserve(3 * verticesPerArrow * segments);
        g.colors.reserve(3 * verticesPerArrow * segments);
    } catch (const std::bad_alloc&) {
        return allocationFailure();
    }

    // Positions are made relative to origin in double before narrowing to float, keeping precision
    // for large map coordinates.
    const double offsetX = field.xll - originX, offsetY = field.yll - originY;
    const float* base = field.baseValues.get();
    const float* u = field.uValues.get();
    const float* v = field.vValues.get();
    for (int64_t r = 0, j = rows.first; r < rows.count; ++r, j += step) {
        const float y = static_cast<float>(static_cast<double>(j) * field.cellSize + offsetY);
        for (int64_t c = 0, i = columns.first; c < columns.count; ++c, i += step) {
            const int64_t m = j * field.width + i;
            // An arrow needs both components. Skipped cells leave part of the reserve unused.
            if (isNoData(u[m], field.noData) || isNoData(v[m], field.noData)) continue;
            const float x = static_cast<float>(static_cast<double>(i) * field.cellSize + offsetX);
            // The arrow sits 0.05 above the cell's base value.
            const float z = static_cast<float>(static_cast<double>(base[m]) + 0.05);
            const double du = u[m] * scale, dv = v[m] * scale;
            const float tipX = static_cast<float>(x + du), tipY = static_cast<float>(y + dv);
            g.positions.insert(g.positions.end(), {x, y, z, tipX, tipY, z});
            if (heads) {
                // Two barbs a quarter of the shaft long, 25 degrees off it.
                const double c = std::cos(0.436332), sn = std::sin(0.436332);
                // (bx, by) points back from the tip along the shaft. The left barb is it rotated
                // by +25 degrees and the right barb by −25 degrees.
                const double bx = -du * 0.25, by = -dv * 0.25;
                const float left[2] = {static_cast<float>(tipX + bx * c - by * sn),
                                       static_cast<float>(tipY + bx * sn + by * c)};
                const float right[2] = {static_cast<float>(tipX + bx * c + by * sn),
                                        static_cast<float>(tipY - bx * sn + by * c)};
                // The head is drawn as two separate segments, each starting at the tip. This keeps
                // all six vertices as line pairs.
                g.positions.insert(g.positions.end(),
                                   {tipX, tipY, z, left[0], left[1], z, tipX, tipY, z, right[0], right[1], z});
            }
            Color colour = field.color;
            if (byRamp) {
                // Speed is the length of (u, v) before the arrow scale, mapped over the style's
                // min..max.
                const Rgb c = rampColour(field.style.ramp, std::hypot(static_cast<double>(u[m]), v[m]),
                                         field.style.min, field.style.max);
                colour = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
            }
            // Every vertex gets the arrow's colour, so colors stays three floats per vertex like
            // positions.
            for (int64_t end = 0; end < verticesPerArrow; ++end)
                g.colors.insert(g.colors.end(), colour.begin(), colour.end());
        }
    }
    // This counts only the arrows actually emitted.
    g.vertexCount = static_cast<int32_t>(g.positions.size() / 3);
    return g;
}

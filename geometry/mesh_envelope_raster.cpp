/*
 * Turns a mesh envelope into a north-up raster. It sizes the grid from the nodes' extent, refuses
 * grids too large for the memory bound, and fills every cell with no-data. It then scans each
 * triangle's bounding columns and rows, testing cell centres with barycentric weights. The first
 * triangle found to hold a centre claims that cell, and later triangles skip it. Values come from
 * the nearest corner or the face, with the maximum interpolated when all three corners have one.
 */
#include "geometry/mesh_envelope_raster.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "model/memory_limits.h"

bool rasteriseMeshEnvelope(const MeshResult& mesh, const MeshEnvelope& envelope, double cellSize,
                           EnvelopeResult& raster, std::string& error) {
    // Reset first, so a failed call leaves an empty result.
    raster = EnvelopeResult{};
    if (mesh.nodeX.empty() || !(cellSize > 0)) {
        error = "no mesh to rasterise";
        return false;
    }
    const auto [xMin, xMax] = std::minmax_element(mesh.nodeX.begin(), mesh.nodeX.end());
    const auto [yMin, yMax] = std::minmax_element(mesh.nodeY.begin(), mesh.nodeY.end());
    const double x0 = *xMin, y0 = *yMin;
    // Example: x from 100 to 1050 with cell size 100 gives ceil(9.5) = 10 columns. All nodes at
    // one x still give 1 column.
    const double columns = std::max(1.0, std::ceil((*xMax - x0) / cellSize));
    const double rows = std::max(1.0, std::ceil((*yMax - y0) / cellSize));
    const int64_t available = memoryForDataBytes();
    // The raster is budgeted at 12 bytes per cell. A negative memory figure means no bound. The
    // first test also rejects a NaN cell count.
    if (!(columns * rows < 2147483648.0) || (available >= 0 && columns * rows * 12 > double(available))) {
        error = "envelope raster of " + std::to_string(columns) + " x " + std::to_string(rows) +
                " cells does not fit in memory: give a larger --envelope-cell";
        return false;
    }
    raster.width = static_cast<int32_t>(columns);
    raster.height = static_cast<int32_t>(rows);
    // The top edge is derived from the whole rows, so it may lie above the highest node.
    const double top = y0 + raster.height * cellSize;
    // A GDAL-style geotransform: the top-left origin, the cell width, and a negative row height,
    // which makes the grid north-up.
    const double transform[6] = {x0, cellSize, 0, top, 0, -cellSize};
    std::copy(transform, transform + 6, raster.geoTransform);
    raster.threshold = envelope.threshold;
    raster.steps = envelope.steps;
    const size_t cells = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height);
    try {
        raster.maximum.assign(cells, envelopeMaximumNoData);
        raster.arrival.assign(cells, envelopeCountNoData);
        raster.duration.assign(cells, envelopeCountNoData);
    } catch (const std::bad_alloc&) {
        error = "envelope raster: out of memory";
        return false;
    }
    const bool onNodes = envelope.location == MeshLocation::Node;
    // Marks cells already claimed, so a centre on an edge shared by two triangles keeps the first
    // triangle's values.
    std::vector<uint8_t> taken(cells, 0);
    const size_t triangles = static_cast<size_t>(meshTriangleCount(mesh));
    for (size_t t = 0; t < triangles; ++t) {
        const std::array<int32_t, 3> corner = meshTriangle(mesh, static_cast<int64_t>(t));
        double cx[3], cy[3];
        for (int c = 0; c < 3; ++c) cx[c] = mesh.nodeX[corner[c]], cy[c] = mesh.nodeY[corner[c]];
        // Twice the signed area. Dividing by it makes the weights positive inside the triangle
        // whichever way its corners wind.
        const double area = (cx[1] - cx[0]) * (cy[2] - cy[0]) - (cy[1] - cy[0]) * (cx[2] - cx[0]);
        if (area == 0 || !std::isfinite(area)) continue;
        // Columns and rows (from the top) whose centres may lie in the triangle.
        const double left = std::min({cx[0], cx[1], cx[2]}), right = std::max({cx[0], cx[1], cx[2]});
        const double low = std::min({cy[0], cy[1], cy[2]}), high = std::max({cy[0], cy[1], cy[2]});
        if (!std::isfinite(left + right + low + high)) continue;
        // Column i has its centre at x0 + (i+0.5)*cellSize. Example: left - x0 = 250 with cell
        // size 100 gives floor(2.0) = 2, the column whose centre is 250. The range is clamped to
        // the grid.
        const int i0 = std::max(0, static_cast<int>(std::floor((left - x0) / cellSize - 0.5)));
        const int i1 = std::min(raster.width - 1, static_cast<int>(std::ceil((right - x0) / cellSize - 0.5)));
        // Rows are counted down from the top edge, so the highest y gives the first row.
        const int j0 = std::max(0, static_cast<int>(std::floor((top - high) / cellSize - 0.5)));
        const int j1 = std::min(raster.height - 1, static_cast<int>(std::ceil((top - low) / cellSize - 0.5)));
        const size_t face = static_cast<size_t>(meshTriangleFace(mesh, static_cast<int64_t>(t)));
        for (int j = j0; j <= j1; ++j) {
            const double py = top - (j + 0.5) * cellSize - cy[0];
            for (int i = i0; i <= i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * raster.width + i;
                if (taken[cell]) continue;
                const double px = x0 + (i + 0.5) * cellSize - cx[0];
                // w1 and w2 are the weights of corners 1 and 2, measured from corner 0.
                const double w1 = (px * (cy[2] - cy[0]) - py * (cx[2] - cx[0])) / area;
                const double w2 = ((cx[1] - cx[0]) * py - (cy[1] - cy[0]) * px) / area;
                const double w[3] = {1 - w1 - w2, w1, w2};
                // The slack keeps centres that lie on an edge from being lost to rounding.
                if (w[0] < -1e-12 || w[1] < -1e-12 || w[2] < -1e-12) continue;
                taken[cell] = 1;
                size_t from = face;
                if (onNodes) {
                    // The nearest corner is the one with the largest weight. On a tie the lower
                    // index wins.
                    const int nearest = static_cast<int>(std::max_element(w, w + 3) - w);
                    from = static_cast<size_t>(corner[nearest]);
                    bool all = true;
                    double maximum = 0;
                    for (int c = 0; c < 3; ++c) {
                        const float m = envelope.maximum[static_cast<size_t>(corner[c])];
                        all = all && m != envelopeMaximumNoData && !std::isnan(m);
                        maximum += w[c] * m;
                    }
                    // When any corner lacks a maximum, the nearest corner's value is used, and
                    // that may itself be no-data.
                    raster.maximum[cell] = all ? static_cast<float>(maximum) : envelope.maximum[from];
                } else {
                    raster.maximum[cell] = envelope.maximum[from];
                }
                // On nodes, from is the nearest corner; on faces, it is still the triangle's face.
                raster.arrival[cell] = envelope.arrival[from];
                raster.duration[cell] = envelope.duration[from];
            }
        }
    }
    return true;
}

// Fuzz target: grid accumulation, grid surface geometry and vector-field
// segments on small rasters (up to 64 x 64, or tiled 4 x 4 to reach the
// banded, threaded build) with arbitrary placement, no-data value, threshold
// and window, NaN and infinities included. Every result is compared with a
// plain step-by-step version of its definition.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/layers.h"
#include "geometry/grid_geometry.h"
#include "geometry/vector_field_geometry.h"
#include "readers/grid_accumulation.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/grid_reference.h"

namespace {

// Sides are read as a byte modulo kMaxSide + 1, so 0..64; a side of 0 gives an empty raster.
constexpr int kMaxSide = 64;

GridLayer readGrid(ByteReader& in) {
    GridLayer grid;
    grid.width = in.byte() % (kMaxSide + 1);
    grid.height = in.byte() % (kMaxSide + 1);
    // The cell size is either any number, zero, negative or NaN included, or 1..8 when the low bit
    // of that byte is clear.
    grid.cellSize = in.byte() & 1 ? in.number() : 1 + in.byte() % 8;
    grid.xll = in.number();
    grid.yll = in.number();
    const size_t n = static_cast<size_t>(grid.width) * grid.height;
    // At least one float is allocated even for an empty raster, and the () zeroes the cells.
    grid.values = FloatArray(new float[n > 0 ? n : 1]());
    const uint8_t noDataKind = in.byte() % 4;
    // Kind 0 gives -9999, 1 gives -1e10, 2 gives NaN, 3 reads any number.
    grid.noData = noDataKind == 0 ? -9999.0 : noDataKind == 1 ? -1e10 : noDataKind == 2 ? NAN : in.number();
    // Runs of cells: a byte gives the length of the run and whether its cells
    // are no-data, so holes and whole no-data rows are common.
    for (size_t k = 0; k < n;) {
        const uint8_t run = in.byte();
        // Lengths run 1..64 (byte 255 gives 1 + 63); a run is a hole when its low two bits are 0,
        // so one byte in four. Example: byte 9 gives a run of 3 read cells.
        const size_t length = 1 + (run >> 2);
        const bool hole = (run & 3) == 0;
        for (size_t r = 0; r < length && k < n; ++r, ++k)
            grid.values[k] = hole ? static_cast<float>(grid.noData) : in.cell();
    }
    grid.color = {1.0f, 0.5f, 0.0f};
    return grid;
}

// A second record of the grid's raster (records own GL objects: no copies).
GridLayer sameRaster(const GridLayer& grid) {
    // Every field but the cells' array is what matters here; copyOf and tiled replace values with
    // arrays of their own.
    GridLayer copy;
    copy.width = grid.width;
    copy.height = grid.height;
    copy.xll = grid.xll;
    copy.yll = grid.yll;
    copy.cellSize = grid.cellSize;
    copy.noData = grid.noData;
    copy.color = grid.color;
    copy.values = grid.values;
    return copy;
}

// The grid repeated 4 x 4 times: windows of up to 65536 nodes, which the
// geometry builder splits into bands on threads of their own.
GridLayer tiled(const GridLayer& grid) {
    GridLayer big = sameRaster(grid);
    big.width = 4 * grid.width;
    big.height = 4 * grid.height;
    const size_t n = static_cast<size_t>(big.width) * big.height;
    big.values = FloatArray(new float[n > 0 ? n : 1]());
    // Big cell (i, j) takes grid cell (i % width, j % height); with width 3, big column 7 reads
    // column 1. An empty grid gives an empty big one, so the loops never reach a modulo by zero.
    for (int32_t j = 0; j < big.height; ++j)
        for (int32_t i = 0; i < big.width; ++i)
            big.values[static_cast<size_t>(j) * big.width + i] =
                grid.values[static_cast<size_t>(j % grid.height) * grid.width + i % grid.width];
    return big;
}

// Accumulation as defined: columns outer, rows inner, in double, in place.
void accumulateReference(GridLayer& target, const GridLayer& source, double threshold) {
    if (!target.values || !source.values) return;
    // The order matters when target and source are one raster: a cell read from the source may
    // already hold its accumulated value.
    for (int32_t i = 0; i < target.width; ++i) {
        for (int32_t j = 0; j < target.height; ++j) {
            // The target's node sits at xll + i * cellSize; source cells are centred on their
            // nodes, hence the half-cell shift. Example: source xll 0, cell size 1: x 0.4 gives
            // column floor(0.9) = 0, x 0.6 gives column 1.
            const double x = target.cellSize * i + target.xll;
            const double y = j * target.cellSize + target.yll;
            const double sc = std::floor((x - (source.xll - 0.5 * source.cellSize)) / source.cellSize);
            const double sr = std::floor((y - (source.yll - 0.5 * source.cellSize)) / source.cellSize);
            float& cell = target.values[static_cast<size_t>(j) * target.width + i];
            // Written as a negation so NaN columns or rows, whose comparisons are all false, also
            // count as outside.
            if (!(sc >= 0 && sc < source.width && sr >= 0 && sr < source.height)) {
                cell = static_cast<float>(target.noData);  // nothing under it
                continue;
            }
            const float s = source.values[static_cast<size_t>(sr) * source.width + static_cast<size_t>(sc)];
            const float t = cell;
            double result;
            // Either value no-data or NaN gives no-data; a target below the threshold does too,
            // and so does every target when the threshold is NaN, since t >= NaN is false.
            if (std::isnan(s) || s == source.noData) result = target.noData;
            else if (std::isnan(t) || t == target.noData) result = target.noData;
            else if (t >= threshold) result = static_cast<double>(t) + s;
            else result = target.noData;
            // The sum is formed in double and rounded to float only when stored.
            cell = static_cast<float>(result);
        }
    }
}

// An independent raster, so the reference can run without touching the cells accumulateGrid will
// change.
GridLayer copyOf(const GridLayer& grid) {
    GridLayer copy = sameRaster(grid);
    const size_t n = static_cast<size_t>(grid.width) * grid.height;
    copy.values = FloatArray(new float[n > 0 ? n : 1]());
    for (size_t k = 0; k < n; ++k) copy.values[k] = grid.values[k];
    return copy;
}

void checkSameCells(const GridLayer& a, const GridLayer& b) {
    const size_t n = static_cast<size_t>(a.width) * a.height;
    for (size_t k = 0; k < n; ++k)
        FUZZ_CHECK(sameValue(a.values[k], b.values[k]), "cell %zu: %g, by definition %g", k, a.values[k],
                   b.values[k]);
}


template <class T>
void checkSameList(const std::vector<T>& built, const std::vector<T>& defined, const char* what) {
    // Sizes are checked first; entries are then compared one by one.
    FUZZ_CHECK(built.size() == defined.size(), "%s: %zu entries, by definition %zu", what, built.size(),
               defined.size());
    for (size_t k = 0; k < built.size(); ++k)
        FUZZ_CHECK(sameValue(built[k], defined[k]), "%s[%zu]: %g, by definition %g", what, k,
                   static_cast<double>(built[k]), static_cast<double>(defined[k]));
}

void checkGeometry(const GridLayer& layer, double x0, double y0, double extentX, double extentY, bool lines,
                   bool triangles, bool quads, double originX, double originY) {
    const GridWindow w =
        gridWindow(layer.width, layer.height, layer.xll, layer.yll, layer.cellSize, x0, y0, extentX, extentY);
    // The window must lie inside the raster whatever the requested window, NaN and infinities
    // included.
    FUZZ_CHECK(w.i0 >= 0 && w.i1 <= layer.width && w.j0 >= 0 && w.j1 <= layer.height,
               "window %d..%d x %d..%d of %d x %d", w.i0, w.i1, w.j0, w.j1, layer.width, layer.height);

    const GridGeometry g =
        computeGridGeometry(layer, x0, y0, extentX, extentY, lines, triangles, quads, originX, originY);
    FUZZ_CHECK(!g.failed, "a window of at most 64 x 64 cannot fail");
    const GridGeometry r = gridGeometryReference(layer, w, lines, triangles, quads, originX, originY);
    FUZZ_CHECK(g.empty == r.empty, "empty %d, by definition %d", g.empty, r.empty);
    if (g.empty) return;
    FUZZ_CHECK(g.vertexCount == r.vertexCount, "%d vertices, by definition %d", g.vertexCount, r.vertexCount);
    FUZZ_CHECK(sameValue(g.maxZ, r.maxZ), "highest z %g, by definition %g", g.maxZ, r.maxZ);
    // The centre is that of the requested window, not of the cells found in it.
    FUZZ_CHECK(sameValue(g.centreX, x0 + extentX * 0.5) && sameValue(g.centreY, y0 + extentY * 0.5), "centre");
    checkSameList(g.positions, r.positions, "positions");
    checkSameList(g.colors, r.colors, "colours");
    checkSameList(g.normals, r.normals, "normals");
    checkSameList(g.triangleIndices, r.triangleIndices, "triangle indices");
    checkSameList(g.quadIndices, r.quadIndices, "quad indices");
    // Line lists are compared only when lines were asked for.
    if (lines) {
        checkSameList(g.rowLineIndices, r.rowLineIndices, "row line indices");
        checkSameList(g.rowLineLengths, r.rowLineLengths, "row line lengths");
        checkSameList(g.columnLineIndices, r.columnLineIndices, "column line indices");
        checkSameList(g.columnLineLengths, r.columnLineLengths, "column line lengths");
    }
}

// Segments as defined: sampled rows and columns of the window, no-data
// vectors skipped, start at the cell centre 0.05 above the base.
std::vector<float> segmentsReference(const VectorFieldLayer& f, const GridWindow& w, double originX,
                                     double originY) {
    std::vector<float> positions;
    // int64_t so that a step of UINT32_MAX and the index products cannot overflow.
    const int64_t step = std::max<int64_t>(f.sampleStep, 1);  // 0 samples every cell
    for (int64_t j = w.j0; j < w.j1; ++j) {
        // Rows and columns are sampled by their index in the raster, not from the window's start:
        // with step 3 and j0 = 4 the first row taken is 6.
        if (j % step != 0) continue;
        for (int64_t i = w.i0; i < w.i1; ++i) {
            if (i % step != 0) continue;
            const size_t m = static_cast<size_t>(j * f.width + i);
            // A vector is skipped when either component is NaN or equals the no-data value.
            if (std::isnan(f.uValues[m]) || std::isnan(f.vValues[m]) || f.uValues[m] == f.noData ||
                f.vValues[m] == f.noData)
                continue;
            // Each segment is two vertices, six floats: from the node relative to the origin, at
            // base + 0.05, to that point moved by (u, v) at the same height.
            const float x = static_cast<float>(i * f.cellSize + (f.xll - originX));
            const float y = static_cast<float>(j * f.cellSize + (f.yll - originY));
            const float z = static_cast<float>(f.baseValues[m] + 0.05);
            positions.insert(positions.end(), {x, y, z, x + f.uValues[m], y + f.vValues[m], z});
        }
    }
    return positions;
}

void checkSegments(const GridLayer& grid, uint32_t step, double x0, double y0, double extentX, double extentY,
                   double originX, double originY) {
    VectorFieldLayer f;
    f.width = grid.width;
    f.height = grid.height;
    f.xll = grid.xll;
    f.yll = grid.yll;
    f.cellSize = grid.cellSize;
    f.noData = grid.noData;
    // Base, u and v all read the grid's own cells, so every segment's offset equals its base
    // value.
    f.baseValues = f.uValues = f.vValues = grid.values;
    f.sampleStep = step;
    f.color = {0.0f, 1.0f, 0.5f};
    const VectorFieldGeometry g = computeVectorFieldGeometry(f, x0, y0, extentX, extentY, originX, originY);
    const GridWindow w = gridWindow(f.width, f.height, f.xll, f.yll, f.cellSize, x0, y0, extentX, extentY);
    FUZZ_CHECK(!g.failed, "segments of a small window cannot fail");
    // Empty exactly when the window has no column or no row.
    FUZZ_CHECK(g.empty == (w.i1 <= w.i0 || w.j1 <= w.j0), "segments empty %d", g.empty);
    if (g.empty) return;
    const std::vector<float> defined = segmentsReference(f, w, originX, originY);
    checkSameList(g.positions, defined, "segment positions");
    // Three floats per vertex.
    FUZZ_CHECK(g.vertexCount == static_cast<int32_t>(defined.size() / 3), "%d segment vertices", g.vertexCount);
    FUZZ_CHECK(g.colors.size() == g.positions.size(), "segment colours");
}

// A window coordinate: mostly near the grid, in cells, sometimes anything.
double windowNumber(ByteReader& in, double base, double cellSize) {
    const double n = in.number();
    // An odd byte takes the number as it stands; an even one reads it as a count of cells from
    // base.
    return in.byte() & 1 ? n : base + n * cellSize;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in{data, size};
    // Bits of mode: 1 the target is its own source, 2 square extents, 4, 8 and 16 lines, triangles
    // and quads, 32 an origin read from input, 64 no accumulation, 128 the tiled raster.
    const uint8_t mode = in.byte();
    GridLayer target = readGrid(in);
    // Tiled before the source is chosen, so a self source covers the tiled raster too.
    if (mode & 128) target = tiled(target);
    const bool selfSource = mode & 1;
    GridLayer source = selfSource ? sameRaster(target) : readGrid(in);
    const double threshold = in.number();

    const double x0 = windowNumber(in, target.xll, target.cellSize);
    const double y0 = windowNumber(in, target.yll, target.cellSize);
    const double extentX = windowNumber(in, 0.0, target.cellSize);
    // With bit 2 the height of the window is its width.
    const double extentY = mode & 2 ? extentX : windowNumber(in, 0.0, target.cellSize);
    const bool lines = mode & 4, triangles = mode & 8, quads = mode & 16;
    // Without bit 32 the origin is the grid's lower-left corner.
    const double originX = mode & 32 ? in.number() : target.xll;
    const double originY = mode & 32 ? in.number() : target.yll;

    if (!(mode & 64)) {
        // The expectation is computed on a copy first, since accumulateGrid changes target in
        // place.
        GridLayer expected = copyOf(target);
        if (selfSource) accumulateReference(expected, expected, threshold);
        else accumulateReference(expected, source, threshold);
        // Passing target as its own source checks that the in-place result matches the reference
        // run on one raster.
        accumulateGrid(target, selfSource ? target : source, threshold);
        checkSameCells(target, expected);
    }
    // Geometry is checked on the accumulated cells, or on the read ones when bit 64 skips
    // accumulation.
    checkGeometry(target, x0, y0, extentX, extentY, lines, triangles, quads, originX, originY);
    // A step of 0 samples every cell, as a step of 1 does.
    const uint8_t stepByte = in.byte();
    // Byte 255 gives the largest step, so no cell but those of row and column 0 is sampled; other
    // bytes give 0..8.
    const uint32_t step = stepByte == 255 ? UINT32_MAX : stepByte % 9;
    checkSegments(target, step == 0 ? 1 : step, x0, y0, extentX, extentY, originX, originY);
    // A step of 0 must give the segments a step of 1 gives, as the reference counts it as 1.
    if (step == 0) checkSegments(target, 0, x0, y0, extentX, extentY, originX, originY);
    return 0;
}

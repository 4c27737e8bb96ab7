// Grid surface geometry. The window is worked in bands of rows (vertices,
// normals, row runs), then in bands of columns (column runs, cells), one band
// per thread. A counting walk before each stage gives every band the place of
// its output, so the result does not depend on the number of threads.
#include "geometry/grid_geometry.h"
#include "model/alloc_report.h"
#include "model/huge_pages.h"
#include "model/memory_limits.h"
#include "model/parallel_loop.h"
#include "model/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>

#include "geometry/colour_ramp.h"


namespace {

constexpr int kMaxJobs = 4;
constexpr int64_t kNodesPerJob = 1 << 15;  // below this a thread costs more than it saves
constexpr int64_t kMaxCount = INT32_MAX;   // counts and vertex numbers are int32

// floor(q) clamped to 0 .. n in double; NaN counts as 0, so no conversion of
// an out-of-range value to int can happen.
int32_t clampedFloor(double q, int32_t n) {
    double f = std::floor(q);
    if (!(f > 0.0)) return 0;
    if (f >= static_cast<double>(n)) return n;
    return static_cast<int32_t>(f);
}

int jobCountFor(int64_t nodes) {
    int64_t cores = std::thread::hardware_concurrency();
    int64_t jobs = std::min({std::max<int64_t>(cores, 1), int64_t{kMaxJobs}, nodes / kNodesPerJob});
    return static_cast<int>(std::max<int64_t>(jobs, 1));
}

int64_t bandStart(int64_t n, int t, int jobs) { return n * t / jobs; }

constexpr AllocatedKind kFloatMessage = AllocatedKind::floats;
constexpr AllocatedKind kIntMessage = AllocatedKind::ints;

// A window whose arrays cannot be had: nothing of it may be used.
GridGeometry failedGeometry() {
    GridGeometry g;
    g.empty = false;
    g.failed = true;
    return g;
}

// Reports the failure; the build stops.
GridGeometry allocationFailure(AllocatedKind kind) {
    reportAllocationFailure(kind);
    return failedGeometry();
}

// Sizes an empty output list; throws std::bad_alloc.
template <class T>
void sizeOutput(std::vector<T>& list, size_t n) {
    list.reserve(n);
    adviseHugePages(list.data(), n * sizeof(T));
    list.resize(n);
}

// The window and the tables every band reads.
struct Span {
    const float* values = nullptr;  // raster node (i0, j0)
    int64_t stride = 0;             // raster width
    int64_t nx = 0, ny = 0;
    // The no-data value as the float cells would hold it, NaN when no float
    // equals it: then a cell is valid exactly when it is no NaN itself, and
    // the test is two float comparisons (isNoData's rule, without widening
    // every cell to double).
    float noDataCell = 0;
    const float* columnX = nullptr;  // x of each window column, relative to the origin
    const float* rowY = nullptr;
    const uint32_t* vertexStart = nullptr;  // per row: vertex number of its first valid node
    const uint32_t* runStart = nullptr;     // per row: number of row runs before it
    int32_t* nodeIndexMap = nullptr;        // vertex number of node (a, b) at b * nx + a, or -1
    // Colour by value: the values the ramp reads (laid out as values), or null
    // for the flat colour.
    const float* colourValues = nullptr;
    const ColourRamp* ramp = nullptr;
    double rampMin = 0, rampMax = 0;

    const float* row(int64_t b) const { return values + b * stride; }
    // NaN cells are never drawn, flat-coloured or ramp-coloured.
    bool valid(float v) const { return v == v && v != noDataCell; }
};

struct Vec3 {
    float x, y, z;
};

Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 cross(Vec3 u, Vec3 w) {
    return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

void addUnit(Vec3& sum, Vec3 c) {
    const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    sum.x += c.x / length;
    sum.y += c.y / length;
    sum.z += c.z / length;
}

// Valid nodes and row runs of rows b0 .. b1-1, stored at b + 1 for the prefix sums.
void countRows(const Span& s, int64_t b0, int64_t b1, uint32_t* vertices, uint32_t* runs) {
    for (int64_t b = b0; b < b1; ++b) {
        const float* row = s.row(b);
        uint32_t count = 0, starts = 0;
        bool previous = false;
        for (int64_t a = 0; a < s.nx; ++a) {
            const bool v = s.valid(row[a]);
            count += v;
            starts += v && !previous;
            previous = v;
        }
        vertices[b + 1] = count;
        runs[b + 1] = starts;
    }
}

// Vertices, colours, normals, node map and row runs of rows b0 .. b1-1.
// Normals read the neighbours' values directly, so no band waits for another.
float buildRows(const Span& s, int64_t b0, int64_t b1, const Color& color, bool lines,
                GridGeometry& g) {
    float* const positions = g.positions.data();
    float* const colors = g.colors.data();
    float* const normals = g.normals.data();
    float* const rampCoordinates = g.rampCoordinates.data();
    uint32_t* const rowIndices = g.rowLineIndices.data();
    int32_t* const rowLengths = g.rowLineLengths.data();
    float maxZ = 0.0f;
    for (int64_t b = b0; b < b1; ++b) {
        const float* row = s.row(b);
        const float* colourRow = s.colourValues ? s.colourValues + b * s.stride : nullptr;
        const float* below = b > 0 ? s.row(b - 1) : nullptr;
        const float* above = b + 1 < s.ny ? s.row(b + 1) : nullptr;
        const float y = s.rowY[b];
        int32_t* map = s.nodeIndexMap + b * s.nx;
        uint32_t k = s.vertexStart[b];
        uint32_t runIndex = s.runStart[b];
        int32_t run = 0;
        for (int64_t a = 0; a < s.nx; ++a) {
            const float z = row[a];
            if (!s.valid(z)) {
                map[a] = -1;
                if (run > 0 && lines) rowLengths[runIndex++] = run;
                run = 0;
                continue;
            }
            map[a] = static_cast<int32_t>(k);
            if (lines) rowIndices[k] = k;  // row runs cover the vertices in order
            const Vec3 p = {s.columnX[a], y, z};
            float* out = positions + 3 * size_t{k};
            out[0] = p.x;
            out[1] = p.y;
            out[2] = p.z;
            out = colors + 3 * size_t{k};
            if (colourRow) {
                const Rgb c = rampColour(*s.ramp, colourRow[a], s.rampMin, s.rampMax);
                out[0] = c.r / 255.0f;
                out[1] = c.g / 255.0f;
                out[2] = c.b / 255.0f;
                rampCoordinates[k] = static_cast<float>(rampCoordinate(colourRow[a], s.rampMin, s.rampMax));
            } else {
                out[0] = color[0];
                out[1] = color[1];
                out[2] = color[2];
            }
            if (z > maxZ) maxZ = z;
            ++run;

            const bool hasR = a + 1 < s.nx && s.valid(row[a + 1]);
            const bool hasL = a > 0 && s.valid(row[a - 1]);
            const bool hasU = above && s.valid(above[a]);
            const bool hasD = below && s.valid(below[a]);
            const Vec3 r = hasR ? Vec3{s.columnX[a + 1], y, row[a + 1]} - p : Vec3{};
            const Vec3 l = hasL ? Vec3{s.columnX[a - 1], y, row[a - 1]} - p : Vec3{};
            const Vec3 u = hasU ? Vec3{p.x, s.rowY[b + 1], above[a]} - p : Vec3{};
            const Vec3 d = hasD ? Vec3{p.x, s.rowY[b - 1], below[a]} - p : Vec3{};
            Vec3 sum = {0.0f, 0.0f, 0.0f};
            int n = 0;
            if (hasR && hasU) addUnit(sum, cross(r, u)), ++n;
            if (hasD && hasR) addUnit(sum, cross(d, r)), ++n;
            if (hasL && hasD) addUnit(sum, cross(l, d)), ++n;
            if (hasU && hasL) addUnit(sum, cross(u, l)), ++n;
            out = normals + 3 * size_t{k};
            if (n > 0) {
                const float fn = static_cast<float>(n);
                out[0] = sum.x / fn;
                out[1] = sum.y / fn;
                out[2] = sum.z / fn;
            }  // else stays zero
            ++k;
        }
        if (run > 0 && lines) rowLengths[runIndex] = run;
    }
    return maxZ;
}

// Where a column band writes, and how much: the counting walk only counts.
struct ColumnCursor {
    uint32_t* columnIndices = nullptr;
    int32_t* columnLengths = nullptr;
    uint32_t* triangles = nullptr;
    uint32_t* quads = nullptr;
    size_t indexCount = 0, lengthCount = 0, triangleCount = 0, quadCount = 0;
};

// Column runs of columns a0 .. a1-1 and the cells whose west column lies in
// that range, in column-major order.
template <bool kWrite>
void walkColumns(const Span& s, int64_t a0, int64_t a1, bool lines, bool triangles, bool quads,
                 ColumnCursor& c) {
    const int64_t nx = s.nx, ny = s.ny;
    for (int64_t a = a0; a < a1; ++a) {
        const int32_t* column = s.nodeIndexMap + a;
        if (lines) {
            int32_t run = 0;
            for (int64_t b = 0; b < ny; ++b) {
                const int32_t k = column[b * nx];
                if (k >= 0) {
                    if (kWrite) c.columnIndices[c.indexCount] = static_cast<uint32_t>(k);
                    ++c.indexCount;
                    ++run;
                } else if (run > 0) {
                    if (kWrite) c.columnLengths[c.lengthCount] = run;
                    ++c.lengthCount;
                    run = 0;
                }
            }
            if (run > 0) {
                if (kWrite) c.columnLengths[c.lengthCount] = run;
                ++c.lengthCount;
            }
        }
        if (!(triangles || quads) || a + 1 >= nx) continue;
        for (int64_t b = 0; b + 1 < ny; ++b) {
            const int32_t* south = column + b * nx;
            const int32_t* north = south + nx;
            const int32_t around[4] = {south[0], south[1], north[1], north[0]};
            uint32_t k[4];
            int corners = 0;
            for (int32_t v : around)
                if (v >= 0) k[corners++] = static_cast<uint32_t>(v);
            if (corners == 3 && triangles) {
                if (kWrite) {
                    uint32_t* t = c.triangles + c.triangleCount;
                    t[0] = k[0], t[1] = k[1], t[2] = k[2];
                }
                c.triangleCount += 3;
            } else if (corners == 4) {
                if (triangles) {
                    if (kWrite) {
                        uint32_t* t = c.triangles + c.triangleCount;
                        t[0] = k[0], t[1] = k[1], t[2] = k[2];
                        t[3] = k[2], t[4] = k[3], t[5] = k[0];
                    }
                    c.triangleCount += 6;
                }
                if (quads) {
                    if (kWrite) {
                        uint32_t* q = c.quads + c.quadCount;
                        q[0] = k[0], q[1] = k[1], q[2] = k[2], q[3] = k[3];
                    }
                    c.quadCount += 4;
                }
            }
        }
    }
}

}  // namespace

GridWindow gridWindow(int32_t width, int32_t height, double xll, double yll, double cellSize,
                      double x0, double y0, double extentX, double extentY) {
    const int32_t columns = std::max(width, 0), rows = std::max(height, 0);
    const double h = cellSize * 0.5;
    GridWindow w;
    w.i0 = clampedFloor((x0 - h - xll) / cellSize, columns);
    w.i1 = clampedFloor((x0 + extentX - h - xll) / cellSize, columns);
    w.j0 = clampedFloor((y0 - h - yll) / cellSize, rows);
    w.j1 = clampedFloor((y0 + extentY - h - yll) / cellSize, rows);
    return w;
}

namespace {

// The window's tables: node map, per-row prefix sums, node coordinates.
struct SpanTables {
    std::unique_ptr<int32_t[]> nodeIndexMap;
    std::unique_ptr<uint32_t[]> vertexStart, runStart;
    std::unique_ptr<float[]> columnX, rowY;
};

// Allocates the tables and fills the node coordinates relative to the origin;
// false (after the allocation message) when they cannot be had.
bool makeSpanTables(const GridLayer& layer, const GridWindow& w, double originX, double originY,
                    Span& s, SpanTables& t) {
    const int64_t nodes = s.nx * s.ny;
    try {
        t.nodeIndexMap.reset(new int32_t[nodes]);
        adviseHugePages(t.nodeIndexMap.get(), nodes * sizeof(int32_t));
        t.vertexStart.reset(new uint32_t[s.ny + 1]);
        t.runStart.reset(new uint32_t[s.ny + 1]);
    } catch (const std::bad_alloc&) {
        allocationFailure(kIntMessage);
        return false;
    }
    try {
        t.columnX.reset(new float[s.nx]);
        t.rowY.reset(new float[s.ny]);
    } catch (const std::bad_alloc&) {
        allocationFailure(kFloatMessage);
        return false;
    }
    const double offsetX = layer.xll - originX, offsetY = layer.yll - originY;
    for (int64_t a = 0; a < s.nx; ++a)
        t.columnX[a] = static_cast<float>(static_cast<double>(w.i0 + a) * layer.cellSize + offsetX);
    for (int64_t b = 0; b < s.ny; ++b)
        t.rowY[b] = static_cast<float>(static_cast<double>(w.j0 + b) * layer.cellSize + offsetY);
    s.columnX = t.columnX.get();
    s.rowY = t.rowY.get();
    s.nodeIndexMap = t.nodeIndexMap.get();
    s.vertexStart = t.vertexStart.get();
    s.runStart = t.runStart.get();
    return true;
}

// Valid nodes and row runs per row, then their prefix sums: every band then
// knows where its vertices and row runs start. Returns the vertex count.
uint32_t countAndSumRows(const Span& s, int jobs, uint32_t* vertexStart, uint32_t* runStart) {
    runParallel(jobs, [&](int t) {
        countRows(s, bandStart(s.ny, t, jobs), bandStart(s.ny, t + 1, jobs), vertexStart, runStart);
    });
    vertexStart[0] = runStart[0] = 0;
    for (int64_t b = 0; b < s.ny; ++b) {
        vertexStart[b + 1] += vertexStart[b];
        runStart[b + 1] += runStart[b];
    }
    return vertexStart[s.ny];
}

// Vertices, colours, normals and row runs in bands of rows; false after the
// allocation message when the outputs cannot be had.
bool buildRowBands(const Span& s, int jobs, uint32_t vertexCount, uint32_t runCount,
                   const Color& color, bool buildLines, GridGeometry& g) {
    try {
        sizeOutput(g.positions, 3 * size_t{vertexCount});
        sizeOutput(g.colors, 3 * size_t{vertexCount});
        sizeOutput(g.normals, 3 * size_t{vertexCount});
        if (s.ramp) sizeOutput(g.rampCoordinates, vertexCount);
    } catch (const std::bad_alloc&) {
        allocationFailure(kFloatMessage);
        return false;
    }
    try {
        if (buildLines) {
            sizeOutput(g.rowLineIndices, vertexCount);
            sizeOutput(g.rowLineLengths, runCount);
        }
    } catch (const std::bad_alloc&) {
        allocationFailure(kIntMessage);
        return false;
    }
    float bandMaxZ[kMaxJobs] = {};
    runParallel(jobs, [&](int t) {
        bandMaxZ[t] = buildRows(s, bandStart(s.ny, t, jobs), bandStart(s.ny, t + 1, jobs), color,
                                buildLines, g);
    });
    g.maxZ = 0.0f;
    for (int t = 0; t < jobs; ++t)
        if (bandMaxZ[t] > g.maxZ) g.maxZ = bandMaxZ[t];
    return true;
}

// Column runs and cells in bands of columns: a counting walk gives every band
// its place, a second walk writes. False after the allocation message.
bool buildColumnBands(const Span& s, int jobs, bool buildLines, bool buildTriangles,
                      bool buildQuads, GridGeometry& g) {
    ColumnCursor cursors[kMaxJobs];
    runParallel(jobs, [&](int t) {
        walkColumns<false>(s, bandStart(s.nx, t, jobs), bandStart(s.nx, t + 1, jobs), buildLines,
                           buildTriangles, buildQuads, cursors[t]);
    });
    ColumnCursor total;
    for (int t = 0; t < jobs; ++t) {
        total.indexCount += cursors[t].indexCount;
        total.lengthCount += cursors[t].lengthCount;
        total.triangleCount += cursors[t].triangleCount;
        total.quadCount += cursors[t].quadCount;
    }
    try {
        sizeOutput(g.columnLineIndices, total.indexCount);
        sizeOutput(g.columnLineLengths, total.lengthCount);
        sizeOutput(g.triangleIndices, total.triangleCount);
        sizeOutput(g.quadIndices, total.quadCount);
    } catch (const std::bad_alloc&) {
        allocationFailure(kIntMessage);
        return false;
    }
    ColumnCursor at;
    for (int t = 0; t < jobs; ++t) {
        ColumnCursor& c = cursors[t];
        c.columnIndices = g.columnLineIndices.data() + at.indexCount;
        c.columnLengths = g.columnLineLengths.data() + at.lengthCount;
        c.triangles = g.triangleIndices.data() + at.triangleCount;
        c.quads = g.quadIndices.data() + at.quadCount;
        at.indexCount += c.indexCount;
        at.lengthCount += c.lengthCount;
        at.triangleCount += c.triangleCount;
        at.quadCount += c.quadCount;
        c.indexCount = c.lengthCount = c.triangleCount = c.quadCount = 0;
    }
    runParallel(jobs, [&](int t) {
        walkColumns<true>(s, bandStart(s.nx, t, jobs), bandStart(s.nx, t + 1, jobs), buildLines,
                          buildTriangles, buildQuads, cursors[t]);
    });
    return true;
}

}  // namespace

int64_t gridWindowBytes(int64_t nx, int64_t ny, bool buildLines, bool buildTriangles, bool buildQuads) {
    if (nx < 1 || ny < 1) return 0;
    const int64_t nodes = nx * ny, cells = (nx - 1) * (ny - 1);
    // Positions, colours, normals and ramp coordinates are built and then
    // copied by the driver; the node map and the per-row and per-column
    // tables are built only.
    int64_t bytes = nodes * (2 * 40 + 4) + (nx + ny) * 16;
    // Row and column indices (built and copied) and at most one run length
    // per two nodes of each row and column (built only).
    if (buildLines) bytes += nodes * (2 * 8) + 4 * ((nx + 1) / 2 * ny + (ny + 1) / 2 * nx);
    if (buildTriangles) bytes += cells * (2 * 24);
    if (buildQuads) bytes += cells * (2 * 16);
    return bytes;
}

int64_t gridWindowBudget(int64_t available) {
    return std::max<int64_t>(available - kDriverReserveBytes, 0) / 2;
}

namespace {

// A window needing more than the memory this process can spare would swap
// or meet the OOM killer while it is built or uploaded, or leave the GL
// driver without room to draw: it is cut down around its centre to what
// fits, or left empty, with one line. False when nothing of it is left.
bool fitWindowToMemory(const GridLayer& layer, GridWindow& w, bool lines, bool triangles, bool quads) {
    const int64_t nx = int64_t{w.i1} - w.i0, ny = int64_t{w.j1} - w.j0;
    const int64_t need = gridWindowBytes(nx, ny, lines, triangles, quads);
    const int64_t available = availableMemoryBytes();
    if (available < 0) return true;
    const int64_t spare = gridWindowBudget(available);
    if (need <= spare) return true;
    // Bytes grow about with the node count: scale both sides alike, then
    // step down until the estimate fits.
    const double scale = std::sqrt(static_cast<double>(spare) / static_cast<double>(need));
    int64_t fx = std::min<int64_t>(nx, static_cast<int64_t>(static_cast<double>(nx) * scale));
    int64_t fy = std::min<int64_t>(ny, static_cast<int64_t>(static_cast<double>(ny) * scale));
    while (fx > 0 && fy > 0 && gridWindowBytes(fx, fy, lines, triangles, quads) > spare) {
        fx = fx * 99 / 100;
        fy = fy * 99 / 100;
    }
    emitMessage(MessageKind::Problem, "grid %s window of %lld x %lld cells needs %lld MB, only %lld MB to spare: ", layer.path.c_str(),
                static_cast<long long>(nx), static_cast<long long>(ny), static_cast<long long>(need >> 20),
                static_cast<long long>(spare >> 20));
    if (fx < 1 || fy < 1) {
        emitMessage(MessageKind::Problem, "left empty\n");
        return false;
    }
    emitMessage(MessageKind::Problem, "built %lld x %lld cells\n", static_cast<long long>(fx), static_cast<long long>(fy));
    w.i0 += static_cast<int32_t>((nx - fx) / 2);
    w.j0 += static_cast<int32_t>((ny - fy) / 2);
    w.i1 = w.i0 + static_cast<int32_t>(fx);
    w.j1 = w.j0 + static_cast<int32_t>(fy);
    return true;
}

}  // namespace

GridGeometry computeGridGeometry(const GridLayer& layer, double x0, double y0, double extentX,
                                 double extentY, bool buildLines, bool buildTriangles,
                                 bool buildQuads, double originX, double originY) {
    GridWindow w = gridWindow(layer.width, layer.height, layer.xll, layer.yll, layer.cellSize, x0, y0,
                              extentX, extentY);
    if (int64_t{w.i1} - w.i0 < 1 || int64_t{w.j1} - w.j0 < 1 || !layer.values) return GridGeometry{};
    {
        const int64_t nx = int64_t{w.i1} - w.i0, ny = int64_t{w.j1} - w.j0;
        const int64_t nodes = nx * ny, cells = (nx - 1) * (ny - 1);
        if (nodes > kMaxCount) return allocationFailure(kFloatMessage);
        if ((buildTriangles && 6 * cells > kMaxCount) || (buildQuads && 4 * cells > kMaxCount))
            return allocationFailure(kIntMessage);
    }
    if (!fitWindowToMemory(layer, w, buildLines, buildTriangles, buildQuads)) return failedGeometry();
    const int64_t nx = int64_t{w.i1} - w.i0, ny = int64_t{w.j1} - w.j0;
    const int64_t nodes = nx * ny;

    Span s;
    s.values = layer.values.get() + (int64_t{w.j0} * layer.width + w.i0);
    s.stride = layer.width;
    s.nx = nx;
    s.ny = ny;
    const float asFloat = static_cast<float>(layer.noData);
    s.noDataCell = static_cast<double>(asFloat) == layer.noData ? asFloat : std::nanf("");
    if (layer.style.hasRamp && layer.style.rampReady) {
        const float* colourValues = layer.colourValues ? layer.colourValues.get() : layer.values.get();
        s.colourValues = colourValues + (int64_t{w.j0} * layer.width + w.i0);
        s.ramp = &layer.style.ramp;
        s.rampMin = layer.style.min;
        s.rampMax = layer.style.max;
    }
    SpanTables tables;
    if (!makeSpanTables(layer, w, originX, originY, s, tables)) return failedGeometry();

    const int jobs = jobCountFor(nodes);
    const uint32_t vertexCount =
        countAndSumRows(s, jobs, tables.vertexStart.get(), tables.runStart.get());
    GridGeometry g;
    if (!buildRowBands(s, jobs, vertexCount, tables.runStart[ny], layer.color, buildLines, g))
        return failedGeometry();
    if ((buildLines || buildTriangles || buildQuads) &&
        !buildColumnBands(s, jobs, buildLines, buildTriangles, buildQuads, g))
        return failedGeometry();

    g.empty = false;
    g.vertexCount = static_cast<int32_t>(vertexCount);
    g.centreX = x0 + extentX * 0.5;
    g.centreY = y0 + extentY * 0.5;
    return g;
}

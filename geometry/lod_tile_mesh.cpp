#include "geometry/lod_tile_mesh.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/colour_ramp.h"
#include "geometry/lod_cell_split.h"
#include "geometry/lod_node_normal.h"
#include "geometry/lod_seam_normals.h"
#include "geometry/lod_skirt_ground.h"
#include "geometry/lod_geometry_budget.h"
#include "model/alloc_report.h"

namespace {

using Vec3 = LodVec3;

struct Builder {
    GridGeometry& g;
    const LayerStyle& style;
    const Color& color;
    double offsetX, offsetY;
    float maxZ = 0;

    uint32_t vertex(Vec3 p, Vec3 normal, float colourValue) {
        g.positions.insert(g.positions.end(), {static_cast<float>(p.x + offsetX), static_cast<float>(p.y + offsetY),
                                               static_cast<float>(p.z)});
        g.normals.insert(g.normals.end(),
                         {static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z)});
        if (style.rampReady) {
            const Rgb c = rampColour(style.ramp, colourValue, style.min, style.max);
            g.colors.insert(g.colors.end(), {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f});
        } else {
            g.colors.insert(g.colors.end(), {color[0], color[1], color[2]});
        }
        if (p.z > maxZ) maxZ = static_cast<float>(p.z);
        return static_cast<uint32_t>(g.vertexCount++);
    }
    // A cell of corners south-west, south-east, north-east, north-west (-1: none),
    // split as the grid splits its cells.
    void cell(const int64_t around[4]) {
        appendLodCell(g, around);
    }
};

// The node coordinate between samples p and p + 1 of a level along an axis of
// n nodes: the border of their blocks, half a node past the last node of p's.
double blockBorder(int64_t n, int32_t level, int64_t p) {
    const double border = std::ldexp(static_cast<double>(p + 1), level) - 0.5;
    return std::clamp(border, samplePosition(n, level, p), samplePosition(n, level, p + 1));
}

// The height where a cell's edge from sample a to sample b crosses their
// blocks' border: on the straight edge when both have values (as the cell
// beside, drawn whole, has it), else the one value held on flat.
float borderHeight(float a, float b, double from, double at, double to) {
    if (std::isnan(a)) return b;
    if (std::isnan(b) || !(to > from)) return a;
    return static_cast<float>(a + (at - from) / (to - from) * (b - a));
}

// A cell of a coarse level with a corner on no-data: each sample with a
// value covers its own block of cells, so each corner with a value draws
// the quarter of the cell up to its block's borders. Dropping the cell (or
// drawing the triangle of three corners) would leave the border of the
// cells that have values up to half a block short of where the whole grid
// draws it.
void addBorderCell(Builder& b, const LodLevelSamples& s, const LodSeamNormals& normals, int32_t level, int64_t p,
                   int64_t q) {
    const LodRaster& r = s.raster;
    // Corners south-west, south-east, north-east, north-west; rows run north first.
    const int64_t cp[4] = {p, p + 1, p + 1, p}, cq[4] = {q + 1, q + 1, q, q};
    float z[4];
    for (int i = 0; i < 4; ++i) z[i] = s.at(level, cp[i], cq[i]);
    const double xw = samplePosition(r.width, level, p), xe = samplePosition(r.width, level, p + 1);
    const double yn = samplePosition(r.height, level, q), ys = samplePosition(r.height, level, q + 1);
    const double xm = blockBorder(r.width, level, p), ym = blockBorder(r.height, level, q);
    // Border heights, each computed west to east or north to south, as the neighbouring cell computes it.
    const float south = borderHeight(z[0], z[1], xw, xm, xe), north = borderHeight(z[3], z[2], xw, xm, xe);
    const float west = borderHeight(z[3], z[0], yn, ym, ys), east = borderHeight(z[2], z[1], yn, ym, ys);
    double sum = 0;
    int count = 0;
    for (float v : z)
        if (!std::isnan(v)) sum += v, ++count;
    const float middle = static_cast<float>(sum / count);
    auto at = [&](double x, double y, float height) {
        return Vec3{x * r.cellSize, (static_cast<double>(r.height - 1) - y) * r.cellSize, height};
    };
    for (int i = 0; i < 4; ++i) {
        if (std::isnan(z[i])) continue;
        const Vec3 normal = lodSeamNormal(normals, cp[i], cq[i], z[i]);
        auto corner = [&](double x, double y, float height) {
            return static_cast<int64_t>(b.vertex(at(x, y, height), normal, height));
        };
        const double x = i == 0 || i == 3 ? xw : xe, y = i < 2 ? ys : yn;
        const int64_t own = corner(x, y, z[i]);
        const int64_t alongX = corner(xm, y, i < 2 ? south : north);
        const int64_t alongY = corner(x, ym, i == 0 || i == 3 ? west : east);
        const int64_t mid = corner(xm, ym, middle);
        // Each quarter listed south-west, south-east, north-east, north-west.
        const int64_t quarters[4][4] = {{own, alongX, mid, alongY},
                                        {alongX, own, alongY, mid},
                                        {mid, alongY, own, alongX},
                                        {alongY, mid, alongX, own}};
        b.cell(quarters[i]);
    }
}

void addTile(Builder& b, const LodLevelSamples& s, const LodSeamNormals& normals, const LodFinerGround& finer,
             const LodTileDraw& tile, double skirtDepth) {
    const TileKey key = tile.key;
    const TileSpan span = tileSpan(s.raster, key);
    const TileSamples& samples = *tile.samples;
    const int32_t nx = span.columns, ny = span.rows;
    std::vector<int64_t> index(static_cast<size_t>(nx) * ny, -1);
    for (int32_t q = 0; q < ny; ++q)
        for (int32_t p = 0; p < nx; ++p) {
            const float z = samples.values[static_cast<size_t>(q) * nx + p];
            if (std::isnan(z)) continue;
            const int64_t gp = span.p0 + p, gq = span.q0 + q;
            index[static_cast<size_t>(q) * nx + p] =
                b.vertex(s.point(key.level, gp, gq, z), lodSeamNormal(normals, gp, gq, z), z);
        }
    // Rows run north first: the south corners of a cell are in row q + 1.
    for (int32_t q = 0; q + 1 < ny; ++q)
        for (int32_t p = 0; p + 1 < nx; ++p) {
            const size_t north = static_cast<size_t>(q) * nx + p, south = north + nx;
            const int64_t around[4] = {index[south], index[south + 1], index[north + 1], index[north]};
            const int valid = (around[0] >= 0) + (around[1] >= 0) + (around[2] >= 0) + (around[3] >= 0);
            // Level 0 stands on the cells: its cells are the grid's own.
            if (key.level == 0 || valid == 4)
                b.cell(around);
            else if (valid > 0)
                addBorderCell(b, s, normals, key.level, span.p0 + p, span.q0 + q);
        }
    if (!(skirtDepth > 0)) return;
    b.g.surfaceTriangleIndices = static_cast<int64_t>(b.g.triangleIndices.size());
    b.g.surfaceQuadIndices = static_cast<int64_t>(b.g.quadIndices.size());
    // Skirts on edges inside the raster: a neighbour of another level may meet them.
    const int64_t across = levelSamples(s.raster.width, key.level), down = levelSamples(s.raster.height, key.level);
    struct Edge {
        bool inside;
        int32_t p0, q0, dp, dq, count;
        int side;  // of kLodNeighbourOffsets
    };
    const Edge edges[4] = {
        {span.q0 > 0, 0, 0, 1, 0, nx, 3},                             // north
        {span.q0 + ny < down, nx - 1, ny - 1, -1, 0, nx, 2},          // south
        {span.p0 > 0, 0, ny - 1, 0, -1, ny, 1},                       // west
        {span.p0 + nx < across, nx - 1, 0, 0, 1, ny, 0},              // east
    };
    // Where along its edge a sample of the tile lies (node column or row).
    auto along = [&](const Edge& e, int32_t p, int32_t q) {
        return e.dp != 0 ? samplePosition(s.raster.width, key.level, span.p0 + p)
                         : samplePosition(s.raster.height, key.level, span.q0 + q);
    };
    for (const Edge& e : edges) {
        if (!e.inside) continue;
        int64_t previousTop = -1, previousFoot = -1;
        for (int32_t i = 0; i < e.count; ++i) {
            const int32_t p = e.p0 + i * e.dp, q = e.q0 + i * e.dq;
            const int64_t top = index[static_cast<size_t>(q) * nx + p];
            int64_t foot = -1;
            if (top >= 0) {
                const float* at = &b.g.positions[3 * static_cast<size_t>(top)];
                const float* normal = &b.g.normals[3 * static_cast<size_t>(top)];
                const float z = samples.values[static_cast<size_t>(q) * nx + p];
                foot = b.vertex({at[0] - b.offsetX, at[1] - b.offsetY, z - skirtDepth},
                                {normal[0], normal[1], normal[2]}, z);
            }
            // A skirt faces out of its tile: seen from beside the tile, across
            // the seam, where the gap it closes is seen; from its own side it
            // lies under the surface and is culled.
            if (top >= 0 && previousTop >= 0) {
                if (lodFinerBare(finer, e.side, along(e, p - e.dp, q - e.dq), along(e, p, q))) {
                    previousTop = top;
                    previousFoot = foot;
                    continue;
                }
                const int64_t around[4] = {foot, previousFoot, previousTop, top};
                b.cell(around);
            } else if (i > 0 && key.level > 0 && (top >= 0) != (previousTop >= 0) &&
                       !lodFinerBare(finer, e.side, along(e, top >= 0 ? p : p - e.dp, top >= 0 ? q : q - e.dq),
                                   e.dp != 0 ? blockBorder(s.raster.width, key.level,
                                                           span.p0 + std::min(p, p - e.dp))
                                             : blockBorder(s.raster.height, key.level,
                                                           span.q0 + std::min(q, q - e.dq)))) {
                // A border cell's quarter reaches along the edge to the blocks' border: so does the skirt.
                const int32_t pv = top >= 0 ? p : p - e.dp, qv = top >= 0 ? q : q - e.dq;
                const int64_t valid = top >= 0 ? top : previousTop;
                const int64_t gp = span.p0 + std::min(p, p - e.dp), gq = span.q0 + std::min(q, q - e.dq);
                const double x = e.dp != 0 ? blockBorder(s.raster.width, key.level, gp)
                                           : samplePosition(s.raster.width, key.level, span.p0 + p);
                const double y = e.dq != 0 ? blockBorder(s.raster.height, key.level, gq)
                                           : samplePosition(s.raster.height, key.level, span.q0 + q);
                const float z = samples.values[static_cast<size_t>(qv) * nx + pv];
                const float* n = &b.g.normals[3 * static_cast<size_t>(valid)];
                const Vec3 normal{n[0], n[1], n[2]};
                const Vec3 edge{x * s.raster.cellSize,
                                (static_cast<double>(s.raster.height - 1) - y) * s.raster.cellSize, z};
                const int64_t edgeTop = b.vertex(edge, normal, z);
                const int64_t edgeFoot = b.vertex({edge.x, edge.y, z - skirtDepth}, normal, z);
                const int64_t around[4] = {top >= 0 ? foot : edgeFoot, top >= 0 ? edgeFoot : previousFoot,
                                           top >= 0 ? edgeTop : previousTop, top >= 0 ? top : edgeTop};
                b.cell(around);
            }
            previousTop = top;
            previousFoot = foot;
        }
    }
}

}  // namespace

GridGeometry lodTileGeometry(const LodRaster& raster, const LodTileDraw& tile, const std::vector<LodTileDraw>& around,
                             double skirtDepth, const LayerStyle& style, const Color& color, double originX,
                             double originY, const std::vector<LodTileDraw>& coarser,
                             const std::vector<LodTileDraw>& finer) {
    GridGeometry g;
    LodLevelSamples s{raster, {}};
    for (const LodTileDraw& t : around)
        if (t.samples && t.key.level == tile.key.level) s.tiles[t.key] = t.samples.get();
    if (tile.samples) s.tiles[tile.key] = tile.samples.get();
    const LodSeamNormals normals = lodSeamNormals(s, tile.key, coarser);
    Builder b{g, style, color, raster.xll - originX, raster.yll - originY};
    try {
        reserveTileGeometry(g, raster, {tile});
        if (tile.samples) addTile(b, s, normals, LodFinerGround{raster, tile.key, finer}, tile, skirtDepth);
    } catch (const std::bad_alloc&) {
        reportAllocationFailure(AllocatedKind::floats);
        GridGeometry failed;
        failed.empty = false;
        failed.failed = true;
        return failed;
    }
    g.empty = g.vertexCount == 0;
    g.maxZ = g.empty ? -1.0f : b.maxZ;
    g.centreX = raster.xll + 0.5 * (raster.width - 1) * raster.cellSize;
    g.centreY = raster.yll + 0.5 * (raster.height - 1) * raster.cellSize;
    return g;
}

bool hasNoDataBorder(const TileSamples& samples) {
    const int32_t nx = samples.columns, ny = samples.rows;
    auto none = [&](int32_t p, int32_t q) { return std::isnan(samples.values[static_cast<size_t>(q) * nx + p]); };
    for (int32_t q = 0; q < ny; ++q)
        for (int32_t p = 0; p < nx; ++p) {
            if ((p + 1 < nx && none(p, q) != none(p + 1, q)) || (q + 1 < ny && none(p, q) != none(p, q + 1)))
                return true;
        }
    return false;
}

double noDataBorderReach(const LodRaster& raster, int32_t level) {
    return level <= 0 ? 0.0 : std::ldexp(raster.cellSize, level - 1);
}

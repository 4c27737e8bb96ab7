#include "geometry/lod_tile_mesh.h"

#include <algorithm>
#include <cmath>

#include "geometry/lod_seam_normals.h"
#include "geometry/lod_skirt_ground.h"
#include "geometry/lod_geometry_budget.h"
#include "geometry/lod_tile_build.h"

namespace {

using Vec3 = LodVec3;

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
void addBorderCell(LodTileBuilder& b, const LodLevelSamples& s, const LodSeamNormals& normals, int32_t level, int64_t p,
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

void addSkirts(LodTileBuilder& b, const LodLevelSamples& s, const LodFinerGround& finer, const LodTileDraw& tile,
              const std::vector<int64_t>& index, double skirtDepth);

void addTile(LodTileBuilder& b, const LodLevelSamples& s, const LodSeamNormals& normals, const LodFinerGround& finer,
             const LodTileDraw& tile, double skirtDepth) {
    const TileKey key = tile.key;
    const TileSpan span = tileSpan(s.raster, key);
    const std::vector<float>& values = tile.samples->values;
    const std::vector<int64_t> index = lodTileVertices(span, [&](int32_t p, int32_t q, size_t k) -> int64_t {
        const float z = values[k];
        if (std::isnan(z)) return -1;
        const int64_t gp = span.p0 + p, gq = span.q0 + q;
        return b.vertex(s.point(key.level, gp, gq, z), lodSeamNormal(normals, gp, gq, z), z);
    });
    forEachLodTileCell(span, index, [&](int32_t p, int32_t q, const int64_t around[4]) {
        const int valid = (around[0] >= 0) + (around[1] >= 0) + (around[2] >= 0) + (around[3] >= 0);
        // Level 0 stands on the cells: its cells are the grid's own.
        if (key.level == 0 || valid == 4)
            b.cell(around);
        else if (valid > 0)
            addBorderCell(b, s, normals, key.level, span.p0 + p, span.q0 + q);
    });
    if (!(skirtDepth > 0)) return;
    b.surfacesEnd();
    addSkirts(b, s, finer, tile, index, skirtDepth);
}

// Skirts on edges inside the raster: a neighbour of another level may meet
// them. None hangs over the no-data of a finer tile across.
void addSkirts(LodTileBuilder& b, const LodLevelSamples& s, const LodFinerGround& finer, const LodTileDraw& tile,
               const std::vector<int64_t>& index, double skirtDepth) {
    const TileKey key = tile.key;
    const TileSpan span = tileSpan(s.raster, key);
    const std::vector<float>& values = tile.samples->values;
    // Where along its edge a sample of the tile lies (node column or row).
    auto along = [&](const LodSkirtEdge& e, int32_t p, int32_t q) {
        return e.dp != 0 ? samplePosition(s.raster.width, key.level, span.p0 + p)
                         : samplePosition(s.raster.height, key.level, span.q0 + q);
    };
    auto foot = [&](int32_t, int32_t, size_t k, int64_t top) -> int64_t {
        const float* at = &b.g.positions[3 * static_cast<size_t>(top)];
        const float* normal = &b.g.normals[3 * static_cast<size_t>(top)];
        const float z = values[k];
        return b.vertex({at[0] - b.offsetX, at[1] - b.offsetY, z - skirtDepth}, {normal[0], normal[1], normal[2]}, z);
    };
    auto bare = [&](const LodSkirtStep& t) {
        const LodSkirtEdge& e = t.edge;
        return lodFinerBare(finer, e.side, along(e, t.p - e.dp, t.q - e.dq), along(e, t.p, t.q));
    };
    // A border cell's quarter reaches along the edge to the blocks' border: so does the skirt.
    auto ends = [&](const LodSkirtStep& t) {
        const LodSkirtEdge& e = t.edge;
        const int32_t p = t.p, q = t.q;
        const bool here = t.top >= 0;
        const int32_t pv = here ? p : p - e.dp, qv = here ? q : q - e.dq;
        const int64_t gp = span.p0 + std::min(p, p - e.dp), gq = span.q0 + std::min(q, q - e.dq);
        if (key.level == 0 ||
            lodFinerBare(finer, e.side, along(e, pv, qv),
                         e.dp != 0 ? blockBorder(s.raster.width, key.level, gp)
                                   : blockBorder(s.raster.height, key.level, gq)))
            return;
        const int64_t valid = here ? t.top : t.previousTop;
        const double x = e.dp != 0 ? blockBorder(s.raster.width, key.level, gp)
                                   : samplePosition(s.raster.width, key.level, span.p0 + p);
        const double y = e.dq != 0 ? blockBorder(s.raster.height, key.level, gq)
                                   : samplePosition(s.raster.height, key.level, span.q0 + q);
        const float z = values[static_cast<size_t>(qv) * span.columns + pv];
        const float* n = &b.g.normals[3 * static_cast<size_t>(valid)];
        const Vec3 normal{n[0], n[1], n[2]};
        const Vec3 edge{x * s.raster.cellSize, (static_cast<double>(s.raster.height - 1) - y) * s.raster.cellSize, z};
        const int64_t edgeTop = b.vertex(edge, normal, z);
        const int64_t edgeFoot = b.vertex({edge.x, edge.y, z - skirtDepth}, normal, z);
        const int64_t around[4] = {here ? t.foot : edgeFoot, here ? edgeFoot : t.previousFoot,
                                   here ? edgeTop : t.previousTop, here ? t.top : edgeTop};
        b.cell(around);
    };
    walkLodSkirts(b, s.raster, key, index, foot, bare, ends);
}

}  // namespace

GridGeometry lodTileGeometry(const LodRaster& raster, const LodTileDraw& tile, const std::vector<LodTileDraw>& around,
                             double skirtDepth, const LayerStyle& style, const Color& color, double originX,
                             double originY, const std::vector<LodTileDraw>& coarser,
                             const std::vector<LodTileDraw>& finer) {
    LodLevelSamples s{raster, {}};
    for (const LodTileDraw& t : around)
        if (t.samples && t.key.level == tile.key.level) s.tiles[t.key] = t.samples.get();
    if (tile.samples) s.tiles[tile.key] = tile.samples.get();
    const LodSeamNormals normals = lodSeamNormals(s, tile.key, coarser);
    return buildLodTileGeometry(raster, style, color, originX, originY, false, [&](LodTileBuilder& b) {
        reserveTileGeometry(b.g, raster, {tile});
        if (tile.samples) addTile(b, s, normals, LodFinerGround{raster, tile.key, finer}, tile, skirtDepth);
    });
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

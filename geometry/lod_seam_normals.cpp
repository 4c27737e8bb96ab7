/*
 * Prepares and evaluates the normals of a lod tile whose edges meet coarser drawn tiles.
 * lodSeamNormals finds, for each edge, the nearest ancestor of the neighbouring tile among the
 * given coarser tiles, and groups those tiles' samples by level. lodSeamNormal interpolates, for a
 * vertex on such an edge, the coarser tile's node normals along the seam; elsewhere it uses the
 * tile's own-level normal. The result keeps pointers to `own` and to the given samples, so both
 * must outlive it.
 */
#include "geometry/lod_seam_normals.h"

#include <algorithm>
#include <cmath>

#include "geometry/lod_tile_neighbours.h"
#include "geometry/lod_tile_tree.h"

LodSeamNormals lodSeamNormals(const LodLevelSamples& own, TileKey key, const std::vector<LodTileDraw>& coarser) {
    const LodRaster& raster = own.raster;
    LodSeamNormals normals;
    normals.own = &own;
    normals.key = key;
    for (int i = 0; i < 4; ++i) {
        normals.across[i] = {-1, 0, 0};
        // The neighbour's drawn ancestor, when it is among the coarser tiles given.
        for (TileKey at = lodNeighbour(key, i); at.level < rootLevel(raster);) {
            at = tileParent(raster, at);
            const bool given = std::any_of(coarser.begin(), coarser.end(),
                                           [&](const LodTileDraw& t) { return t.key == at && t.samples; });
            if (given) {
                normals.across[i] = at;
                break;
            }
        }
    }
    for (const LodTileDraw& t : coarser) {
        // Only tiles coarser than this one are grouped, with one LodLevelSamples per level.
        if (!t.samples || t.key.level <= key.level) continue;
        LodLevelSamples* level = nullptr;
        for (LodLevelSamples& l : normals.coarser)
            if (l.tiles.begin()->first.level == t.key.level) level = &l;
        if (!level) {
            normals.coarser.push_back({raster, {}});
            level = &normals.coarser.back();
        }
        level->tiles[t.key] = t.samples.get();
    }
    return normals;
}

LodVec3 lodSeamNormal(const LodSeamNormals& normals, int64_t p, int64_t q, float z) {
    const TileSpan span = tileSpan(normals.own->raster, normals.key);
    const LodRaster& r = normals.own->raster;
    // Edges 0 and 1 are the tile's last and first columns, and edges 2 and 3 its last and first
    // rows.
    const bool on[4] = {p == span.p0 + span.columns - 1, p == span.p0, q == span.q0 + span.rows - 1, q == span.q0};
    // A corner on two such edges takes the coarser tile's.
    int edge = -1;
    for (int i = 0; i < 4; ++i)
        if (on[i] && normals.across[i].level >= 0 &&
            (edge < 0 || normals.across[i].level > normals.across[edge].level))
            edge = i;
    if (edge < 0) return lodNodeNormal(*normals.own, normals.key.level, p, q, z);
    const TileKey c = normals.across[edge];
    const LodLevelSamples* samples = nullptr;
    for (const LodLevelSamples& s : normals.coarser)
        if (s.tiles.count(c)) samples = &s;
    if (!samples) return lodNodeNormal(*normals.own, normals.key.level, p, q, z);
    const TileSpan cs = tileSpan(r, c);
    // The seam is a node line of both levels; along it, the coarse samples around the vertex.
    const bool vertical = edge < 2;
    const int64_t n = vertical ? r.height : r.width;
    const double along = samplePosition(n, normals.key.level, vertical ? q : p);
    const int64_t first = vertical ? cs.q0 : cs.p0, count = vertical ? cs.rows : cs.columns;
    // The coarse tile's edge that faces this one: its first column for this tile's edge 0, its
    // last column for edge 1, its first row for edge 2 and its last row for edge 3.
    const int64_t line = vertical ? (edge == 0 ? cs.p0 : cs.p0 + cs.columns - 1)
                                  : (edge == 2 ? cs.q0 : cs.q0 + cs.rows - 1);
    if (count < 2) return lodNodeNormal(*normals.own, normals.key.level, p, q, z);
    int64_t k = first;
    while (k + 2 < first + count && samplePosition(n, c.level, k + 1) < along) ++k;
    const double from = samplePosition(n, c.level, k), to = samplePosition(n, c.level, k + 1);
    // For example, coarse nodes at 8 and 12 and a vertex at 10 give t 0.5.
    const double t = to > from ? std::clamp((along - from) / (to - from), 0.0, 1.0) : 0.0;
    auto coarse = [&](int64_t m, bool& has) {
        const int64_t cp = vertical ? line : m, cq = vertical ? m : line;
        const float v = samples->at(c.level, cp, cq);
        has = !std::isnan(v);
        return has ? lodNodeNormal(*samples, c.level, cp, cq, v) : LodVec3{0, 0, 0};
    };
    bool has0, has1;
    const LodVec3 a = coarse(k, has0), b = coarse(k + 1, has1);
    // Where only one coarse end has a value, its normal is taken whole; with neither, the tile's
    // own normal is used.
    if (!has0 && !has1) return lodNodeNormal(*normals.own, normals.key.level, p, q, z);
    if (!has0) return b;
    if (!has1) return a;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

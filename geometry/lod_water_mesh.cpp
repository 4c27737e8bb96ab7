#include "geometry/lod_water_mesh.h"

#include <cmath>
#include <limits>
#include <map>

#include "geometry/lod_level_samples.h"
#include "geometry/lod_tile_build.h"

namespace {

using Vec3 = LodVec3;

constexpr float kDry = std::numeric_limits<float>::quiet_NaN();

// The stacked height of one node, or NaN when it is dry. Summed as the
// window's stacking sums, so a level-0 tile gives the window's heights.
float stacked(float ground, float depth, double threshold) {
    if (std::isnan(ground) || std::isnan(depth) || !(depth >= threshold)) return kDry;
    return static_cast<float>(static_cast<double>(depth) + ground);
}

// Stacked heights of one level across tile edges, from the tiles drawn.
struct LevelWater {
    const LodRaster& raster;
    double threshold;
    std::map<TileKey, const LodWaterTile*> tiles;

    float at(int32_t level, int64_t p, int64_t q) const {
        return acrossLevelTiles(raster, tiles, level, p, q, kDry, [this](const LodWaterTile& tile, size_t k) {
            return stacked(tile.ground->values[k], tile.depth->values[k], threshold);
        });
    }
    Vec3 point(int32_t level, int64_t p, int64_t q, float z) const { return levelPoint(raster, level, p, q, z); }
};

// A tile's surface vertices (-1: dry), and hangs its skirts when skirtDepth > 0.
std::vector<int64_t> addSurface(LodTileBuilder& b, const LevelWater& s, const LodWaterTile& tile) {
    const TileKey key = tile.key;
    const TileSpan span = tileSpan(s.raster, key);
    const std::vector<float>& depths = tile.depth->values;
    const std::vector<int64_t> index = lodTileVertices(span, [&](int32_t p, int32_t q, size_t k) -> int64_t {
        const float z = stacked(tile.ground->values[k], depths[k], s.threshold);
        if (std::isnan(z)) return -1;
        const int64_t gp = span.p0 + p, gq = span.q0 + q;
        const Vec3 n = lodNodeNormal(s, key.level, gp, gq, z);
        return b.vertex(s.point(key.level, gp, gq, z), n, depths[k]);
    });
    forEachLodTileCell(span, index, [&](int32_t, int32_t, const int64_t around[4]) { b.cell(around); });
    return index;
}

// Skirts facing out of the tile, as the terrain's do.
void addSkirts(LodTileBuilder& b, const LevelWater& s, const LodWaterTile& tile, const std::vector<int64_t>& index,
               double skirtDepth) {
    const TileKey key = tile.key;
    const TileSpan span = tileSpan(s.raster, key);
    const std::vector<float>& depths = tile.depth->values;
    auto foot = [&](int32_t p, int32_t q, size_t k, int64_t top) -> int64_t {
        const float height = stacked(tile.ground->values[k], depths[k], s.threshold);
        const Vec3 at = s.point(key.level, span.p0 + p, span.q0 + q, height - static_cast<float>(skirtDepth));
        const float* n = &b.g.normals[3 * static_cast<size_t>(top)];
        return b.vertex(at, {n[0], n[1], n[2]}, depths[k]);
    };
    walkLodSkirts(
        b, s.raster, key, index, foot, [](const LodSkirtStep&) { return false; }, [](const LodSkirtStep&) {});
}

bool usable(const LodRaster& raster, const LodWaterTile& tile) {
    if (!tile.ground || !tile.depth) return false;
    const TileSpan span = tileSpan(raster, tile.key);
    const size_t count = static_cast<size_t>(span.columns) * static_cast<size_t>(span.rows);
    // Samples of another layout (a file placed otherwise) are never indexed.
    return count > 0 && tile.ground->values.size() == count && tile.depth->values.size() == count;
}

}  // namespace

GridGeometry lodWaterGeometry(const LodRaster& raster, const std::vector<LodWaterTile>& tiles, double threshold,
                              double skirtDepth, const LayerStyle& style, const Color& color, double originX,
                              double originY) {
    LevelWater s{raster, threshold, {}};
    for (const LodWaterTile& t : tiles)
        if (usable(raster, t)) s.tiles[t.key] = &t;
    return buildLodTileGeometry(raster, style, color, originX, originY, true, [&](LodTileBuilder& b) {
        // Every surface first, then the skirts: seen from under the ground the
        // frame draws the surfaces alone.
        std::vector<std::vector<int64_t>> surfaces(tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i)
            if (usable(raster, tiles[i])) surfaces[i] = addSurface(b, s, tiles[i]);
        if (!(skirtDepth > 0)) return;
        b.surfacesEnd();
        for (size_t i = 0; i < tiles.size(); ++i)
            if (usable(raster, tiles[i])) addSkirts(b, s, tiles[i], surfaces[i], skirtDepth);
    });
}

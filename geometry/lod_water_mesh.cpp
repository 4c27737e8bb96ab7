#include "geometry/lod_water_mesh.h"

#include <cmath>
#include <limits>
#include <map>
#include <new>

#include "geometry/colour_ramp.h"
#include "geometry/lod_cell_split.h"
#include "geometry/lod_level_samples.h"
#include "geometry/lod_node_normal.h"
#include "model/alloc_report.h"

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

struct Builder {
    GridGeometry& g;
    const LayerStyle& style;
    const Color& color;
    double offsetX, offsetY;
    float maxZ = 0;

    uint32_t vertex(Vec3 p, const float normal[3], float depth) {
        g.positions.insert(g.positions.end(), {static_cast<float>(p.x + offsetX), static_cast<float>(p.y + offsetY),
                                               static_cast<float>(p.z)});
        g.normals.insert(g.normals.end(), {normal[0], normal[1], normal[2]});
        if (style.rampReady) {
            const Rgb c = rampColour(style.ramp, depth, style.min, style.max);
            g.colors.insert(g.colors.end(), {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f});
            g.rampCoordinates.push_back(static_cast<float>(rampCoordinate(depth, style.min, style.max)));
        } else {
            g.colors.insert(g.colors.end(), {color[0], color[1], color[2]});
        }
        if (p.z > maxZ) maxZ = static_cast<float>(p.z);
        return static_cast<uint32_t>(g.vertexCount++);
    }
    // A cell of corners south-west, south-east, north-east, north-west (-1:
    // none), split as the grid and the terrain's tiles split theirs.
    void cell(const int64_t around[4]) {
        appendLodCell(g, around);
    }
};

// A tile's surface vertices (-1: dry) and their heights.
struct SurfaceVertices {
    std::vector<int64_t> index;
    std::vector<float> heights;
};

SurfaceVertices addSurface(Builder& b, const LevelWater& s, const LodWaterTile& tile) {
    const TileKey key = tile.key;
    const TileSpan span = tileSpan(s.raster, key);
    const int32_t nx = span.columns, ny = span.rows;
    const std::vector<float>& depths = tile.depth->values;
    SurfaceVertices built;
    std::vector<int64_t>& index = built.index;
    std::vector<float>& heights = built.heights;
    index.assign(static_cast<size_t>(nx) * ny, -1);
    heights.assign(index.size(), kDry);
    for (int32_t q = 0; q < ny; ++q)
        for (int32_t p = 0; p < nx; ++p) {
            const size_t k = static_cast<size_t>(q) * nx + p;
            const float z = stacked(tile.ground->values[k], depths[k], s.threshold);
            if (std::isnan(z)) continue;
            heights[k] = z;
            const int64_t gp = span.p0 + p, gq = span.q0 + q;
            const Vec3 n = lodNodeNormal(s, key.level, gp, gq, z);
            const float normal[3] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
            index[k] = b.vertex(s.point(key.level, gp, gq, z), normal, depths[k]);
        }
    // Rows run north first: the south corners of a cell are in row q + 1.
    for (int32_t q = 0; q + 1 < ny; ++q)
        for (int32_t p = 0; p + 1 < nx; ++p) {
            const size_t north = static_cast<size_t>(q) * nx + p, south = north + nx;
            const int64_t around[4] = {index[south], index[south + 1], index[north + 1], index[north]};
            b.cell(around);
        }
    return built;
}

void addSkirts(Builder& b, const LevelWater& s, const LodWaterTile& tile, const SurfaceVertices& built,
               double skirtDepth) {
    const TileKey key = tile.key;
    const TileSpan span = tileSpan(s.raster, key);
    const int32_t nx = span.columns, ny = span.rows;
    const std::vector<float>& depths = tile.depth->values;
    const std::vector<int64_t>& index = built.index;
    const std::vector<float>& heights = built.heights;
    const int64_t across = levelSamples(s.raster.width, key.level), down = levelSamples(s.raster.height, key.level);
    struct Edge {
        bool inside;
        int32_t p0, q0, dp, dq, count;
    };
    const Edge edges[4] = {
        {span.q0 > 0, 0, 0, 1, 0, nx},                     // north
        {span.q0 + ny < down, nx - 1, ny - 1, -1, 0, nx},  // south
        {span.p0 > 0, 0, ny - 1, 0, -1, ny},               // west
        {span.p0 + nx < across, nx - 1, 0, 0, 1, ny},      // east
    };
    for (const Edge& e : edges) {
        if (!e.inside) continue;
        int64_t previousTop = -1, previousFoot = -1;
        for (int32_t i = 0; i < e.count; ++i) {
            const int32_t p = e.p0 + i * e.dp, q = e.q0 + i * e.dq;
            const size_t k = static_cast<size_t>(q) * nx + p;
            const int64_t top = index[k];
            int64_t foot = -1;
            if (top >= 0) {
                const Vec3 at = s.point(key.level, span.p0 + p, span.q0 + q, heights[k] - static_cast<float>(skirtDepth));
                foot = b.vertex(at, &b.g.normals[3 * static_cast<size_t>(top)], depths[k]);
            }
            // Facing out of the tile, as the terrain's skirts do.
            if (top >= 0 && previousTop >= 0) {
                const int64_t around[4] = {foot, previousFoot, previousTop, top};
                b.cell(around);
            }
            previousTop = top;
            previousFoot = foot;
        }
    }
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
    GridGeometry g;
    LevelWater s{raster, threshold, {}};
    for (const LodWaterTile& t : tiles)
        if (usable(raster, t)) s.tiles[t.key] = &t;
    Builder b{g, style, color, raster.xll - originX, raster.yll - originY};
    try {
        // Every surface first, then the skirts: seen from under the ground the
        // frame draws the surfaces alone.
        std::vector<SurfaceVertices> surfaces(tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i)
            if (usable(raster, tiles[i])) surfaces[i] = addSurface(b, s, tiles[i]);
        if (skirtDepth > 0) {
            g.surfaceTriangleIndices = static_cast<int64_t>(g.triangleIndices.size());
            g.surfaceQuadIndices = static_cast<int64_t>(g.quadIndices.size());
            for (size_t i = 0; i < tiles.size(); ++i)
                if (usable(raster, tiles[i])) addSkirts(b, s, tiles[i], surfaces[i], skirtDepth);
        }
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

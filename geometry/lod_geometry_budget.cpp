/*
 * Counts the vertices and cells of lod tiles from their spans, skirts included. These counts feed
 * both the byte estimate of a tile and the one-time reservation of a view's arrays. The geometry
 * budget is the lod share, lowered to what the grid window rule allows of the memory available
 * now.
 */
#include "geometry/lod_geometry_budget.h"

#include <algorithm>
#include <cstdint>

#include "geometry/grid_geometry.h"
#include "model/lod_memory_shares.h"
#include "model/memory_limits.h"


namespace {

struct TileCounts {
    size_t vertices = 0, cells = 0;
};

TileCounts tileCounts(const LodRaster& raster, TileKey key) {
    const TileSpan span = tileSpan(raster, key);
    if (span.columns <= 0 || span.rows <= 0) return {};
    const size_t columns = static_cast<size_t>(span.columns), rows = static_cast<size_t>(span.rows);
    // Skirts: a foot under every edge sample, a quad under every edge step.
    return {columns * rows + 2 * (columns + rows), (columns - 1) * (rows - 1) + 2 * (columns + rows)};
}

}  // namespace

size_t lodTileGeometryBytes(const LodRaster& raster, TileKey key) {
    const TileCounts n = tileCounts(raster, key);
    // Three floats each for position, normal and colour, plus one ramp coordinate. Each cell has
    // six triangle indices and four quad indices.
    constexpr size_t kVertexBytes = (3 + 3 + 3 + 1) * sizeof(float);
    constexpr size_t kCellBytes = (6 + 4) * sizeof(uint32_t);
    return 2 * (n.vertices * kVertexBytes + n.cells * kCellBytes);
}

void reserveTileGeometry(GridGeometry& g, const LodRaster& raster, const std::vector<LodTileDraw>& tiles) {
    TileCounts total;
    for (const LodTileDraw& tile : tiles) {
        const TileCounts n = tileCounts(raster, tile.key);
        total.vertices += n.vertices;
        total.cells += n.cells;
    }
    g.positions.reserve(3 * total.vertices);
    g.normals.reserve(3 * total.vertices);
    g.colors.reserve(3 * total.vertices);
    g.triangleIndices.reserve(6 * total.cells);
    g.quadIndices.reserve(4 * total.cells);
}

size_t lodGeometryBudget(const LodSettings& lod) {
    const size_t share = lodGeometryBytes(lod);
    const int64_t available = availableMemoryBytes();
    // A negative value means the available memory is unknown, and then only the lod share bounds
    // the budget.
    if (available < 0) return share;
    return std::min(share, static_cast<size_t>(gridWindowBudget(available)));
}

/*
 * Turns one lod tile's built geometry into GL buffers owned by that tile, then installs a set of
 * such tiles as a grid's drawing in place of the grid's own buffers. uploadLodTile is called once
 * per built tile, and installLodTiles takes the full list a frame draws. installLodTiles sums the
 * tiles' counts into the grid, so code that reads grid counts sees the totals. It records the
 * build on the grid and window only when the list differs from the grid's last one or the caller
 * forces it.
 */
#include "render/lod_tile_buffers.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "model/scene_setup.h"
#include "render/gl_buffers.h"

// A tile with no vertices, or whose build was empty or failed, gets no buffers, and callers
// receive null.
std::shared_ptr<const LodTileBuffers> uploadLodTile(const GridGeometry& g) {
    if (g.empty || g.failed || g.vertexCount == 0) return nullptr;
    auto tile = std::make_shared<LodTileBuffers>();
    // Colours and normals are uploaded with the positions' byte size, so each is taken to hold
    // three floats per vertex as positions do.
    const size_t vertexBytes = g.positions.size() * sizeof(float);
    uploadBuffer(tile->vertices, GL_ARRAY_BUFFER, g.positions.data(), vertexBytes);
    uploadBuffer(tile->colors, GL_ARRAY_BUFFER, g.colors.data(), vertexBytes);
    uploadBuffer(tile->normals, GL_ARRAY_BUFFER, g.normals.data(), vertexBytes);
    if (!g.rampCoordinates.empty())
        uploadBuffer(tile->rampCoordinates, GL_ARRAY_BUFFER, g.rampCoordinates.data(),
                     g.rampCoordinates.size() * sizeof(float));
    uploadBuffer(tile->triangleIndices, GL_ELEMENT_ARRAY_BUFFER, g.triangleIndices.data(),
                 g.triangleIndices.size() * sizeof(uint32_t));
    uploadBuffer(tile->quadIndices, GL_ELEMENT_ARRAY_BUFFER, g.quadIndices.data(),
                 g.quadIndices.size() * sizeof(uint32_t));
    tile->vertexCount = g.vertexCount;
    tile->triangleIndexCount = static_cast<int32_t>(g.triangleIndices.size());
    tile->quadIndexCount = static_cast<int32_t>(g.quadIndices.size());
    // A negative surface count means the whole index list is surface; for example, -1 with 600
    // triangle indices gives 600.
    tile->surfaceTriangleIndexCount =
        g.surfaceTriangleIndices >= 0 ? static_cast<int32_t>(g.surfaceTriangleIndices) : tile->triangleIndexCount;
    tile->surfaceQuadIndexCount =
        g.surfaceQuadIndices >= 0 ? static_cast<int32_t>(g.surfaceQuadIndices) : tile->quadIndexCount;
    tile->maxZ = g.maxZ;
    // Every third float, from index 2 on, is a vertex's z; topZ keeps the highest of them.
    for (size_t k = 2; k < g.positions.size(); k += 3) tile->topZ = std::max(tile->topZ, g.positions[k]);
    // The byte total counts positions, colours and normals at equal size, plus ramp coordinates
    // and both index lists, each index taking four bytes.
    tile->bytes = 3 * vertexBytes + g.rampCoordinates.size() * sizeof(float) +
                  (g.triangleIndices.size() + g.quadIndices.size()) * sizeof(uint32_t);
    return tile;
}

float installLodTiles(ViewerContext& ctx, GridLayer& grid, std::vector<std::shared_ptr<const LodTileBuffers>> tiles,
                      const LodRaster& raster, bool force) {
    // The vectors compare shared pointers element by element, so the list counts as unchanged only
    // when it holds the same tile objects in the same order.
    const bool changed = tiles != grid.lodTiles;
    int64_t vertices = 0, triangleIndices = 0, quadIndices = 0;
    // Starting at -1 makes an empty tile list return -1.
    float top = -1.0f;
    bool ramp = false;
    for (const auto& tile : tiles) {
        vertices += tile->vertexCount;
        triangleIndices += tile->triangleIndexCount;
        quadIndices += tile->quadIndexCount;
        top = std::max(top, tile->maxZ);
        ramp = ramp || tile->rampCoordinates;
    }
    grid.lodTiles = std::move(tiles);
    // Sums are kept in 64 bits and clamped to INT32_MAX, so a very large view cannot wrap the
    // grid's 32-bit counts.
    grid.vertexCount = static_cast<int32_t>(std::min<int64_t>(vertices, INT32_MAX));
    grid.triangleIndexCount = static_cast<int32_t>(std::min<int64_t>(triangleIndices, INT32_MAX));
    grid.quadIndexCount = static_cast<int32_t>(std::min<int64_t>(quadIndices, INT32_MAX));
    // The tiles draw in the grid's place: its own buffers hold nothing.
    grid.vertexBuffer.reset();
    grid.colorBuffer.reset();
    grid.normalBuffer.reset();
    grid.triangleIndexBuffer.reset();
    grid.quadIndexBuffer.reset();
    grid.rampCoordinateBuffer.reset();
    // Counts and buffer resets above apply on every call; only the scene top, extent, ramp and
    // window record wait for a change or force.
    if (!changed && !force) return -1.0f;
    for (const auto& tile : grid.lodTiles)
        if (tile->topZ > ctx.sceneTopZ) ctx.sceneTopZ = tile->topZ;
    grid.builtX0 = raster.xll;
    grid.builtY0 = raster.yll;
    // The side is the longer raster extent; 100 by 50 cells of size 2 gives 200.
    grid.builtSide = std::max(raster.width, raster.height) * raster.cellSize;
    grid.hasLineIndices = false;
    grid.hasTriangleIndices = grid.hasQuadIndices = true;
    if (ramp)
        uploadRampTexture(grid.rampTexture, grid.style.ramp);
    else
        grid.rampTexture.reset();
    // The centre lies midway between the first and last cell centres; with xll 0, width 100 and
    // cellSize 2 it is 0 + 0.5*99*2 = 99.
    if (!grid.lodTiles.empty())
        recordWindowBuild(ctx.window, std::nullopt,
                          WindowCentre{raster.xll + 0.5 * (raster.width - 1) * raster.cellSize,
                                       raster.yll + 0.5 * (raster.height - 1) * raster.cellSize});
    return top;
}

/*
 * Holds the parts of the tile builder that are not templates: appending one vertex with its
 * shifted position, normal and colour, marking where the surface index lists end, finishing or
 * failing a built geometry, and describing how each of a tile's four edges is walked for skirts.
 */
#include "geometry/lod_tile_build.h"

#include "geometry/colour_ramp.h"

uint32_t LodTileBuilder::vertex(LodVec3 p, LodVec3 normal, float colourValue) {
    // offsetX and offsetY are raster.xll and raster.yll minus the origin, so positions are stored
    // relative to that origin before narrowing to float. For example, xll 500000, origin 499000
    // and p.x 20 give 1020.
    g.positions.insert(g.positions.end(), {static_cast<float>(p.x + offsetX), static_cast<float>(p.y + offsetY),
                                           static_cast<float>(p.z)});
    g.normals.insert(g.normals.end(),
                     {static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z)});
    // With a ready ramp, the colour comes from colourValue within style.min and style.max;
    // otherwise every vertex takes the same flat colour.
    if (style.rampReady) {
        const Rgb c = rampColour(style.ramp, colourValue, style.min, style.max);
        g.colors.insert(g.colors.end(), {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f});
        if (rampCoordinates)
            g.rampCoordinates.push_back(static_cast<float>(rampCoordinate(colourValue, style.min, style.max)));
    } else {
        g.colors.insert(g.colors.end(), {color[0], color[1], color[2]});
    }
    if (p.z > maxZ) maxZ = static_cast<float>(p.z);
    // The index returned is the vertex count before this vertex, so the first vertex is 0.
    return static_cast<uint32_t>(g.vertexCount++);
}

void LodTileBuilder::surfacesEnd() {
    // Records the current sizes of both index lists; the indices added after this call are the
    // skirts.
    g.surfaceTriangleIndices = static_cast<int64_t>(g.triangleIndices.size());
    g.surfaceQuadIndices = static_cast<int64_t>(g.quadIndices.size());
}

GridGeometry failedLodTileGeometry() {
    GridGeometry failed;
    // Marked not empty, so a failed build stays apart from a tile that simply draws nothing.
    failed.empty = false;
    failed.failed = true;
    return failed;
}

void finishLodTileGeometry(GridGeometry& g, float maxZ, const LodRaster& raster) {
    g.empty = g.vertexCount == 0;
    // An empty geometry reports -1 as its highest point.
    g.maxZ = g.empty ? -1.0f : maxZ;
    // The centre is that of the whole raster, not of the tile. For example, xll 0, width 101 and
    // cellSize 2 give 100.
    g.centreX = raster.xll + 0.5 * (raster.width - 1) * raster.cellSize;
    g.centreY = raster.yll + 0.5 * (raster.height - 1) * raster.cellSize;
}

void lodSkirtEdges(const LodRaster& raster, TileKey key, LodSkirtEdge edges[4]) {
    const TileSpan span = tileSpan(raster, key);
    const int32_t nx = span.columns, ny = span.rows;
    const int64_t across = levelSamples(raster.width, key.level), down = levelSamples(raster.height, key.level);
    // An edge is inside only when the tile does not touch the raster's border at its level: the
    // north edge is inside when q0 > 0, and the south edge when q0 + ny < down. Each edge is
    // walked so that walkLodSkirts' corner order {foot, previous foot, previous top, top} faces
    // out. North runs east from (0, 0), south runs west from (nx-1, ny-1), west runs north from
    // (0, ny-1), and east runs south from (nx-1, 0).
    edges[0] = {span.q0 > 0, 0, 0, 1, 0, nx, 3};                     // north
    edges[1] = {span.q0 + ny < down, nx - 1, ny - 1, -1, 0, nx, 2};  // south
    edges[2] = {span.p0 > 0, 0, ny - 1, 0, -1, ny, 1};               // west
    edges[3] = {span.p0 + nx < across, nx - 1, 0, 0, 1, ny, 0};      // east
}

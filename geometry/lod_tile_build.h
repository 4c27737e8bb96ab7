// The one way a level-of-detail tile becomes geometry, for the terrain and
// the water on it alike: its vertices, its cells, the skirts along its edges
// inside the raster, and a build that fails whole when memory runs out.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "geometry/grid_geometry.h"
#include "geometry/lod_cell_split.h"
#include "geometry/lod_node_normal.h"
#include "model/alloc_report.h"
#include "model/layers.h"
#include "model/lod_tile_layout.h"

struct LodTileBuilder {
    GridGeometry& g;
    const LayerStyle& style;
    const Color& color;
    double offsetX, offsetY;
    bool rampCoordinates;  // with a ready ramp, each vertex's ramp coordinate too (per-pixel colour)
    float maxZ = 0;

    // Coloured by colourValue through the style's ready ramp, else flat.
    uint32_t vertex(LodVec3 p, LodVec3 normal, float colourValue);
    // A cell of corners south-west, south-east, north-east, north-west (-1:
    // none), split as the grid splits its cells.
    void cell(const int64_t around[4]) { appendLodCell(g, around); }
    // The index lists built so far are the surfaces; the skirts follow, and
    // a view from under the ground draws the surfaces alone.
    void surfacesEnd();
};

// Builds one geometry by fill(builder) with vertices relative to (originX,
// originY); a failed allocation is reported and gives a failed geometry.
GridGeometry failedLodTileGeometry();
void finishLodTileGeometry(GridGeometry& g, float maxZ, const LodRaster& raster);
template <class Fill>
GridGeometry buildLodTileGeometry(const LodRaster& raster, const LayerStyle& style, const Color& color,
                                  double originX, double originY, bool rampCoordinates, Fill fill) {
    GridGeometry g;
    LodTileBuilder b{g, style, color, raster.xll - originX, raster.yll - originY, rampCoordinates};
    try {
        fill(b);
    } catch (const std::bad_alloc&) {
        reportAllocationFailure(AllocatedKind::floats);
        return failedLodTileGeometry();
    }
    finishLodTileGeometry(g, b.maxZ, raster);
    return g;
}

// The vertex of each sample of a tile, north row first (-1: none):
// vertexAt(p, q, k) for sample (p, q) of the tile, k its index in the tile.
template <class VertexAt>
std::vector<int64_t> lodTileVertices(const TileSpan& span, VertexAt vertexAt) {
    std::vector<int64_t> index(static_cast<size_t>(span.columns) * span.rows, -1);
    for (int32_t q = 0; q < span.rows; ++q)
        for (int32_t p = 0; p < span.columns; ++p) {
            const size_t k = static_cast<size_t>(q) * span.columns + p;
            index[k] = vertexAt(p, q, k);
        }
    return index;
}

// Each cell of a tile as cell(p, q, around): its north-west sample (p, q) and
// its corners' vertices south-west, south-east, north-east, north-west.
template <class Cell>
void forEachLodTileCell(const TileSpan& span, const std::vector<int64_t>& index, Cell cell) {
    const int32_t nx = span.columns;
    // Rows run north first: the south corners of a cell are in row q + 1.
    for (int32_t q = 0; q + 1 < span.rows; ++q)
        for (int32_t p = 0; p + 1 < nx; ++p) {
            const size_t north = static_cast<size_t>(q) * nx + p, south = north + nx;
            const int64_t around[4] = {index[south], index[south + 1], index[north + 1], index[north]};
            cell(p, q, around);
        }
}

// An edge of a tile, walked from sample (p0, q0) by (dp, dq) over count samples.
struct LodSkirtEdge {
    bool inside;  // inside the raster: a neighbour of another level may meet it
    int32_t p0, q0, dp, dq, count;
    int side;  // of kLodNeighbourOffsets
};
// North, south, west, east, each walked so that a skirt faces out of its tile.
void lodSkirtEdges(const LodRaster& raster, TileKey key, LodSkirtEdge edges[4]);

// A sample (p, q) of the tile on an edge, the count-th of its walk, with its
// surface and skirt-foot vertices and those of the sample before it (-1: none).
struct LodSkirtStep {
    const LodSkirtEdge& edge;
    int32_t i, p, q;
    int64_t top, foot, previousTop, previousFoot;
};

// Hangs skirts along the tile's edges inside the raster from the surface
// vertices `index`: foot(p, q, k, top) makes the foot under a surface vertex;
// two neighbouring samples with vertices join by a skirt unless bare(step);
// where one of two has a vertex, ends(step) may close the skirt's end.
// A skirt faces out of its tile: seen from beside the tile, across the seam,
// where the gap it closes is seen; from its own side it lies under the
// surface and is culled.
template <class Foot, class Bare, class Ends>
void walkLodSkirts(LodTileBuilder& b, const LodRaster& raster, TileKey key, const std::vector<int64_t>& index,
                   Foot foot, Bare bare, Ends ends) {
    const TileSpan span = tileSpan(raster, key);
    LodSkirtEdge edges[4];
    lodSkirtEdges(raster, key, edges);
    for (const LodSkirtEdge& e : edges) {
        if (!e.inside) continue;
        int64_t previousTop = -1, previousFoot = -1;
        for (int32_t i = 0; i < e.count; ++i) {
            const int32_t p = e.p0 + i * e.dp, q = e.q0 + i * e.dq;
            const size_t k = static_cast<size_t>(q) * span.columns + p;
            const int64_t top = index[k];
            const int64_t under = top >= 0 ? foot(p, q, k, top) : -1;
            const LodSkirtStep step{e, i, p, q, top, under, previousTop, previousFoot};
            if (top >= 0 && previousTop >= 0) {
                if (!bare(step)) {
                    const int64_t around[4] = {under, previousFoot, previousTop, top};
                    b.cell(around);
                }
            } else if (i > 0 && (top >= 0) != (previousTop >= 0)) {
                ends(step);
            }
            previousTop = top;
            previousFoot = under;
        }
    }
}

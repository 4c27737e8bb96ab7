// The geometry of a level-of-detail view kept within the memory the terrain
// may take: an enlarged image (a screenshot with a factor) asks for tiles in
// proportion to its pixels, which at a 4 x factor is many times the window's.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "geometry/grid_geometry.h"
#include "geometry/lod_tile_mesh.h"
#include "geometry/lod_tile_tree.h"
#include "model/lod_settings.h"

// Bytes a tile's drawn surface takes: its vertices (position, normal, colour,
// ramp coordinate) and its triangle and quad indices, skirts included, once
// as built and once as the GL driver holds them.
size_t lodTileGeometryBytes(const LodRaster& raster, TileKey key);

// Sizes the geometry's arrays once for the tiles' surfaces and skirts:
// grown by doubling they would pass through up to twice their bytes.
void reserveTileGeometry(GridGeometry& g, const LodRaster& raster, const std::vector<LodTileDraw>& tiles);

// What a view's geometry may take: its share of the lod memory bound, and
// no more than the grid window rule gives of the memory available now.
size_t lodGeometryBudget(const LodSettings& lod);

struct BudgetedTiles {
    std::vector<TileKey> tiles;
    double pixelError = 1;  // the error they were selected at
};

// The tiles selectTiles gives at the view's pixel error when their geometry
// fits the budget; else those of the finest error, a quarter larger each
// time, that fits (always the root at the last). A selection stops reading
// (splits no further) once it has looked at a few times the tiles the budget
// holds, so an error far too fine costs no more than one that fits.
BudgetedTiles selectTilesWithin(const LodRaster& raster, const LodView& view,
                                const std::function<TileInfo(TileKey)>& infoOf, size_t budgetBytes);

// One line when the error had to be raised to fit: what it was raised to and why.
void reportRaisedError(const std::string& path, const LodView& view, const BudgetedTiles& chosen, size_t budgetBytes);

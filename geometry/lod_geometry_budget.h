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

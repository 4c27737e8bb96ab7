// The geometric error a level-of-detail tile is selected by.
#pragma once

#include "model/lod_tile_layout.h"

// From the largest vertical distance between the tile's surface and its
// children's samples (one level finer). Heights: a level-1 tile stands on the
// cells, so its deviation is its error; above it the finer steps, each about
// half the one above where the overviews resolve the terrain, add at most as
// much again. Shading: terrain lit per vertex shows its facets' slopes, and a
// slope off by a few hundredths changes a lit colour by more than 8/255 at a
// height error far below a pixel; where the children's samples stand off the
// tile's surface by that much of their spacing, the tile's error is at least
// its own sample spacing, so its samples lie no further apart on screen than
// the pixel error.
double lodTileError(const LodRaster& raster, TileKey key, double deviation);

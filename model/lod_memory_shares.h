// How the level-of-detail memory bound (LodSettings::memoryBytes, "for
// everything the terrain holds") is shared out, so that together the parts
// stay within it: GDAL's block cache, the drawn geometry and the tile samples.
#pragma once

#include <cstddef>

#include "model/lod_settings.h"

// GDAL's block cache: a sixteenth (64 MB by default, 64 blocks of 512 x 512
// Float32 cells). A tile reads at most 4 blocks of its level and tiles are
// read near each other, so more held nothing a view read again.
inline size_t lodGdalCacheBytes(const LodSettings& lod) { return lod.memoryBytes / 16; }
// The geometry of a view, built and as the GL driver holds it: at most half.
inline size_t lodGeometryBytes(const LodSettings& lod) { return lod.memoryBytes / 2; }
// The tile cache's bound counts the geometry built and the loaders' queues
// beside its tiles: all of it but GDAL's share.
inline size_t lodTilesAndGeometryBytes(const LodSettings& lod) { return lod.memoryBytes - lodGdalCacheBytes(lod); }

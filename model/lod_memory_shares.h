// How the level-of-detail memory bound (LodSettings::cacheBytes, "for
// everything the terrain holds") is shared out, so that together the parts
// stay within it: GDAL's block cache, the tile samples and the drawn geometry.
#pragma once

#include <cstddef>

#include "model/lod_settings.h"

// GDAL's block cache: an eighth (128 MB by default, 128 blocks of 512 x 512
// Float32 cells), a few blocks for every open dataset.
inline size_t lodGdalCacheBytes(const LodSettings& lod) { return lod.cacheBytes / 8; }
// The geometry of a view, built and as the GL driver holds it: half.
inline size_t lodGeometryBytes(const LodSettings& lod) { return lod.cacheBytes / 2; }
// The tile samples: the rest.
inline size_t lodTileCacheBytes(const LodSettings& lod) {
    return lod.cacheBytes - lodGdalCacheBytes(lod) - lodGeometryBytes(lod);
}

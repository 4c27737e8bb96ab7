/*
 * Caps GDAL's block cache at its level-of-detail share, only when lod is enabled.
 */
#include "readers/gdal_cache_bound.h"

#include <gdal.h>

#include "model/lod_memory_shares.h"

void boundGdalCache(const LodSettings& lod) {
    if (!lod.enabled) return;
    GDALSetCacheMax64(static_cast<GIntBig>(lodGdalCacheBytes(lod)));
}

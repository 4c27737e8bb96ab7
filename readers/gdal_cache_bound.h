// GDAL's own block cache (by default 5 % of the machine's memory, whatever
// else the process holds) kept within its share of the level-of-detail
// memory bound.
#pragma once

#include "model/lod_settings.h"

// With lod on, sets GDAL's cache maximum to lodGdalCacheBytes; nothing without.
void boundGdalCache(const LodSettings& lod);

/*
 * Bounds how far the tile-tree terrain can lie from the eye, using only each grid's raster extent
 * and its root tile's known height range, so no finer tile is read.
 */
#include "geometry/lod_depth_range.h"

#include <algorithm>
#include <cmath>

#include "geometry/lod_terrain.h"

double lodTerrainFarthest(const ViewerContext& ctx) {
    if (!ctx.lod.enabled) return 0;
    // The camera position is relative to the scene origin, so it is shifted into raster
    // coordinates to compare with the extent.
    const double eyeX = ctx.sceneOriginX + ctx.camera.x, eyeY = ctx.sceneOriginY + ctx.camera.y;
    const double stretch = ctx.view.exaggeration, low = ctx.view.lowestZ;
    double farthest = 0;
    for (const GridLayer& grid : ctx.layers.grids) {
        if (!grid.lodTerrain || !grid.lodTerrain->readable) continue;
        const LodTerrain& terrain = *grid.lodTerrain;
        const LodRaster& raster = terrain.raster.layout;
        const auto root = terrain.infos.find({rootLevel(raster), 0, 0});
        if (root == terrain.infos.end()) continue;
        // Root samples are block means: the cells, and so finer tiles, reach
        // beyond their range by up to about the root's error.
        const double minZ = root->second.minZ - root->second.geometricError;
        const double maxZ = root->second.maxZ + root->second.geometricError;
        const double east = raster.xll + static_cast<double>(raster.width - 1) * raster.cellSize;
        const double north = raster.yll + static_cast<double>(raster.height - 1) * raster.cellSize;
        // On each axis, the larger distance to either edge is taken, so the result is the distance
        // to the box's farthest corner, which bounds every point inside it.
        const double dx = std::max(std::fabs(raster.xll - eyeX), std::fabs(east - eyeX));
        const double dy = std::max(std::fabs(raster.yll - eyeY), std::fabs(north - eyeY));
        // Heights are stretched about the view's lowest z, as they are drawn. For example, low
        // 100, exaggeration 2 and z 150 give 200.
        const double dz = std::max(std::fabs(low + stretch * (minZ - low) - ctx.camera.z),
                                   std::fabs(low + stretch * (maxZ - low) - ctx.camera.z));
        const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A grid with a non-finite extent or height range adds nothing.
        if (std::isfinite(distance)) farthest = std::max(farthest, distance);
    }
    return farthest;
}

/*
 * Finds the nearest drawn surface under a ray by asking each visible grid and mesh for its first
 * hit and keeping the smallest t. Grids are searched only within the last built window square,
 * which gridWindow turns into column and row ranges. A grid whose values are not loaded but whose
 * level-of-detail terrain is readable is picked through pickLodTerrain instead.
 */
#include "geometry/surface_pick.h"

#include "geometry/grid_geometry.h"
#include "geometry/lod_pick.h"
#include "model/scene_setup.h"

// A grid with none of its display modes on draws nothing and is skipped.
static bool drawn(const GridLayer& grid) {
    return grid.showPoints || grid.showRowLines || grid.showColumnLines || grid.showTriangles || grid.showQuads;
}

SurfaceHit pickDrawnSurface(const ViewerContext& ctx, const Ray& ray) {
    SurfaceHit best;
    const WindowSquare square = lastBuiltWindow(ctx);
    for (const GridLayer& grid : ctx.layers.grids) {
        if (!drawn(grid) || grid.vertexCount == 0) continue;
        if (grid.lodTerrain && grid.lodTerrain->readable && !grid.values) {
            SurfaceHit hit = pickLodTerrain(ray, *grid.lodTerrain, ctx.sceneOriginX, ctx.sceneOriginY);
            if (hit.hit && (!best.hit || hit.t < best.t)) best = hit;
            continue;
        }
        GridWindow w = gridWindow(grid.width, grid.height, grid.xll, grid.yll, grid.cellSize, square.x0,
                                  square.y0, square.side, square.side);
        SurfaceHit hit = pickGridCell(ray, grid, w.i0, w.i1, w.j0, w.j1, ctx.sceneOriginX, ctx.sceneOriginY);
        if (hit.hit && (!best.hit || hit.t < best.t)) best = hit;
    }
    for (const MeshLayer& mesh : ctx.layers.meshes) {
        // A mesh is tested only when at least one of its display modes is on.
        if (!(mesh.showPoints || mesh.showWireframe || mesh.showSurface)) continue;
        SurfaceHit hit = pickMeshTriangle(ray, mesh, ctx.sceneOriginX, ctx.sceneOriginY);
        if (hit.hit && (!best.hit || hit.t < best.t)) best = hit;
    }
    return best;
}

#include "app/probe.h"

#include <cmath>
#include <cstdio>

#include "app/lod_grid_reads.h"
#include "app/mesh_result_products.h"
#include "geometry/grid_geometry.h"
#include "geometry/lod_pick.h"
#include "geometry/ray_pick.h"
#include "model/scene_setup.h"
#include "readers/cell_lookup.h"
#include "readers/cell_reader.h"

static bool drawn(const GridLayer& grid) {
    return grid.showPoints || grid.showRowLines || grid.showColumnLines || grid.showTriangles || grid.showQuads;
}

ProbePick pickAtPixel(const ViewerContext& ctx, int px, int py) {
    const Camera& camera = ctx.camera;
    Ray ray = pixelRay(camera.x, camera.y, camera.z, camera.heading, camera.pitch, ctx.view.windowWidth,
                       ctx.view.windowHeight, px, py);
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
        if (!(mesh.showPoints || mesh.showWireframe || mesh.showSurface)) continue;
        SurfaceHit hit = pickMeshTriangle(ray, mesh, ctx.sceneOriginX, ctx.sceneOriginY);
        if (hit.hit && (!best.hit || hit.t < best.t)) best = hit;
    }
    ProbePick pick;
    if (!best.hit) return pick;
    pick.hit = true;
    pick.x = best.x + ctx.sceneOriginX;
    pick.y = best.y + ctx.sceneOriginY;
    pick.z = best.z;
    return pick;
}

static std::string coordinateText(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

std::string probeLine(const ViewerContext& ctx, double x, double y) {
    std::string line = "probe x " + coordinateText(x) + " y " + coordinateText(y) + ":";
    bool anyInside = false;
    const char* separator = " ";
    for (const GridLayer& grid : ctx.layers.grids) {
        line += separator;
        separator = "; ";
        line += grid.path + " ";
        if (valuesInFile(grid)) {
            bool inside = false;
            line += lodProbeText(grid, x, y, inside);
            anyInside = anyInside || inside;
            continue;
        }
        CellIndex cell = cellAt(grid.width, grid.height, grid.xll, grid.yll, grid.cellSize, x, y);
        if (!cell.inside || !grid.values) {
            line += "outside";
            continue;
        }
        anyInside = true;
        const float value = grid.values[static_cast<ptrdiff_t>(cell.row) * grid.width + cell.column];
        if (grid.add) {
            // The record holds the stacked height only: the file gives the
            // layer's own value.
            CellRead own;
            std::string error;
            if (readCellAt(grid.path, x, y, own, error) && own.inside)
                line += own.noData ? "no-data" : shortestFloatText(own.value);
            else
                line += "unreadable";
            line += " stacked ";
        }
        line += cellValueText(value, grid.noData);
    }
    for (const VectorFieldLayer& field : ctx.layers.vectorFields) {
        line += separator;
        separator = "; ";
        line += field.uFile + " ";
        CellIndex cell = cellAt(field.width, field.height, field.xll, field.yll, field.cellSize, x, y);
        if (!cell.inside || !field.uValues || !field.vValues) {
            line += "outside";
            continue;
        }
        anyInside = true;
        const ptrdiff_t at = static_cast<ptrdiff_t>(cell.row) * field.width + cell.column;
        const float u = field.uValues[at], v = field.vValues[at];
        line += "u " + cellValueText(u, field.noData) + " v " + cellValueText(v, field.noData) + " speed ";
        const bool valid = cellValueText(u, field.noData) != "no-data" && cellValueText(v, field.noData) != "no-data";
        line += valid ? shortestFloatText(static_cast<float>(std::hypot(double(u), double(v)))) : "no-data";
    }
    for (const MeshLayer& mesh : ctx.layers.meshes) {
        if (!mesh.result) continue;
        line += separator;
        separator = "; ";
        bool inside = false;
        line += meshProbeText(mesh, x, y, inside);
        anyInside = anyInside || inside;
    }
    if (!anyInside) line += " outside every grid";
    return line;
}

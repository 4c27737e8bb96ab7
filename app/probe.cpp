/*
 * Turns a window pixel into a map point and reports every layer's value there as one line.
 * pickAtPixel casts the camera ray through the pixel and moves the hit from scene coordinates into
 * absolute map coordinates. probeLine walks the grids, then the vector fields, then the
 * mesh_result layers, appending one separated part per layer and tracking whether any layer held
 * the point.
 */
#include "app/probe.h"

#include <cmath>
#include <cstdio>

#include "app/lod_grid_reads.h"
#include "app/lod_series.h"
#include "app/mesh_result_products.h"
#include "geometry/grid_geometry.h"
#include "geometry/lod_pick.h"
#include "geometry/ray_pick.h"
#include "geometry/surface_pick.h"
#include "readers/cell_lookup.h"
#include "readers/cell_reader.h"

ProbePick pickAtPixel(const ViewerContext& ctx, int px, int py) {
    const Camera& camera = ctx.camera;
    Ray ray = pixelRay(camera.x, camera.y, camera.z, camera.heading, camera.pitch, ctx.view.windowWidth,
                       ctx.view.windowHeight, px, py);
    const SurfaceHit best = pickDrawnSurface(ctx, ray);
    ProbePick pick;
    if (!best.hit) return pick;
    pick.hit = true;
    // Drawn geometry is relative to the scene origin; adding the origin gives absolute x and y,
    // while z is kept as drawn.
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
        // The first part follows a single space and every later part follows "; ".
        separator = "; ";
        line += grid.path + " ";
        // Grids whose values stay in their file, or that are stacked on a lod grid, are answered
        // by the lod readers instead of values held in memory.
        if (valuesInFile(grid) || grid.stackedOnLod) {
            bool inside = false;
            line += grid.stackedOnLod ? lodWaterProbeText(ctx, grid, x, y, inside) : lodProbeText(grid, x, y, inside);
            anyInside = anyInside || inside;
            continue;
        }
        CellIndex cell = cellAt(grid.width, grid.height, grid.xll, grid.yll, grid.cellSize, x, y);
        if (!cell.inside || !grid.values) {
            line += "outside";
            continue;
        }
        anyInside = true;
        // Row-major index, widened before multiplying: row 3, column 5 of a 100-wide grid is
        // element 305.
        const float value = grid.values[static_cast<ptrdiff_t>(cell.row) * grid.width + cell.column];
        if (grid.add) {
            // The record holds the stacked height only: the file gives the
            // layer's own value.
            CellRead own;
            // The file is read again at each probe; a failed read, or a point outside the file,
            // prints "unreadable".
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
        // Speed needs both components, so either one being no-data makes the speed no-data.
        const bool valid = cellValueText(u, field.noData) != "no-data" && cellValueText(v, field.noData) != "no-data";
        line += valid ? shortestFloatText(static_cast<float>(std::hypot(double(u), double(v)))) : "no-data";
    }
    for (const MeshLayer& mesh : ctx.layers.meshes) {
        // Mesh layers without a result add no part at all.
        if (!mesh.result) continue;
        line += separator;
        separator = "; ";
        bool inside = false;
        line += meshProbeText(mesh, x, y, inside);
        anyInside = anyInside || inside;
    }
    // Appended only when no layer of any of the three kinds reported the point inside.
    if (!anyInside) line += " outside every grid";
    return line;
}

/*
 * Renders each GeoTIFF of a folder in turn in place of the last grid layer and saves one
 * screenshot per file. Names are listed, filtered to those ending in "tif" in any case, and each
 * file then replaces the last grid, is read, is optionally accumulated onto the base grid, and is
 * built into geometry at the current window origin and side before the capture. It works on the
 * global grid list and the window globals (baseGridIndex, tileSize, baseCellSize, tileOriginX/Y),
 * so it relies on a scene that is already set up.
 */
#include "output/batch_shots.h"

#include <cctype>
#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>

#include "app/scene_state.h"
#include "geometry/gl_buffers.h"
#include "geometry/grid_geometry.h"
#include "output/screenshot.h"
#include "readers/grid_accumulation.h"
#include "readers/raster_reader.h"

std::vector<std::string> listFiles(std::string folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        struct stat info;
        std::string path = folder + "/" + name;
        // An entry whose stat fails is not recognised as a folder and is kept.
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        if (name == "." || name == "..") continue;
        names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::vector<TifName> keptTifNames(const std::vector<std::string>& names) {
    std::vector<TifName> kept;
    for (const std::string& name : names) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The test is on the bare suffix: "a.TIF" and "xtif" pass, "a.tiff" does not.
        if (lower.size() >= 3 && lower.compare(lower.size() - 3, 3, "tif") == 0)
            kept.push_back({name, lower});
    }
    return kept;
}

static void releaseGrid(GridLayer& grid) {
    grid.values.reset();
    deleteBuffer(grid.vertexBuffer);
    deleteBuffer(grid.colorBuffer);
    deleteBuffer(grid.normalBuffer);
    deleteBuffer(grid.rowLineIndexBuffer);
    deleteBuffer(grid.columnLineIndexBuffer);
    deleteBuffer(grid.triangleIndexBuffer);
    deleteBuffer(grid.quadIndexBuffer);
}

// The display switches are copied from the old grid before removeLast, because the reference to it
// is no longer usable after removal. The old grid's values and buffers are freed first, so none
// are left behind by the swap.
GridLayer& replaceLastGrid(const TifDirSource& source, const std::string& listedName) {
    GridLayer& replaced = gridLayers.back();
    releaseGrid(replaced);
    GridLayer grid;
    grid.path = source.folder + "/" + listedName;
    grid.color = source.color;
    grid.showPoints = replaced.showPoints;
    grid.showRowLines = replaced.showRowLines;
    grid.showColumnLines = replaced.showColumnLines;
    grid.showTriangles = replaced.showTriangles;
    grid.showQuads = replaced.showQuads;
    removeLast(gridLayers);
    gridLayers.push_back(grid);
    return gridLayers.back();
}

void renderTifDir(TifDirSource source, std::string outDir) {
    if (gridLayers.empty()) {
        std::printf("batch shots need a grid layer in the scene\n");
        std::fflush(stdout);
        return;
    }
    for (const TifName& file : keptTifNames(listFiles(source.folder))) {
        std::printf("%s\n", file.kept.c_str());
        std::fflush(stdout);

        GridLayer& shot = replaceLastGrid(source, file.listed);
        readGridRaster(shot.path, shot.values, shot.width, shot.height, shot.cellSize, shot.xll,
                       shot.yll, shot.noData);
        // Needs a base grid; without one the file is shown as read.
        if (source.add && baseGridIndex != -1)
            accumulateGrid(shot, gridLayers[baseGridIndex], source.threshold);
        // The same side the scene's own window uses, so every shot covers the same square.
        double side = tileSize * baseCellSize;
        buildGridGeometry(shot, tileOriginX, tileOriginY, side, side,
                          shot.showRowLines || shot.showColumnLines, shot.showTriangles,
                          shot.showQuads);
        // The lower-case name goes into the image name: "Run.TIF" gives "shot_run.tif.png".
        captureScreenshot(outDir + "/shot_" + file.kept + ".png", 1);
    }
}

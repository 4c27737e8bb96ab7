#include "app/batch_shots.h"

#include <cctype>
#include <chrono>
#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>

#include "app/layer_styles.h"
#include "app/navigation.h"
#include "model/scene_setup.h"
#include "output/screenshot.h"
#include "readers/grid_accumulation.h"
#include "readers/raster_reader.h"
#include "render/layer_upload.h"

std::vector<std::string> listFiles(std::string folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        struct stat info;
        std::string path = folder + "/" + name;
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
        if (lower.size() >= 3 && lower.compare(lower.size() - 3, 3, "tif") == 0)
            kept.push_back({name, lower});
    }
    return kept;
}

GridLayer& replaceLastGrid(ViewerContext& ctx, const TifDirSource& source,
                           const std::string& listedName) {
    std::vector<GridLayer>& grids = ctx.layers.grids;
    GridLayer& replaced = grids.back();
    releaseGrid(replaced);
    GridLayer grid;
    grid.path = source.folder + "/" + listedName;
    grid.color = source.color;
    grid.showPoints = replaced.showPoints;
    grid.showRowLines = replaced.showRowLines;
    grid.showColumnLines = replaced.showColumnLines;
    grid.showTriangles = replaced.showTriangles;
    grid.showQuads = replaced.showQuads;
    grid.add = source.add;
    grid.style = source.style;
    if (source.style.startMode >= 0) setGridMode(grid, source.style.startMode);
    removeLast(grids);
    grids.push_back(grid);
    return grids.back();
}

static double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

GridLayer& loadBatchGrid(ViewerContext& ctx, const TifDirSource& source,
                         const std::string& listedName, BatchStepTimes* times) {
    auto start = std::chrono::steady_clock::now();
    GridLayer& shot = replaceLastGrid(ctx, source, listedName);
    readGridRaster(shot.path, shot.values, shot.width, shot.height, shot.cellSize, shot.xll,
                   shot.yll, shot.noData);
    if (times) times->read += secondsSince(start);

    if (shot.style.hasRamp) {
        if (shot.style.range == StyleRange::Auto) {
            const ValueRange own = shot.values && shot.width > 0 && shot.height > 0
                                       ? layerRange(shot.values.get(), size_t(shot.width) * size_t(shot.height), shot.noData)
                                       : ValueRange{};
            std::string message;
            if (!resolveStyleRamp(shot.style, own, ValueRange{}, message)) {
                std::printf("%s\n", message.c_str());
                std::fflush(stdout);
            }
        }
        keepOwnValues(shot);
        setLegendFrom(ctx, shot.style);
    }

    start = std::chrono::steady_clock::now();
    if (source.add && ctx.window.baseGridIndex != -1)
        accumulateGrid(shot, ctx.layers.grids[ctx.window.baseGridIndex], source.threshold);
    if (times) times->stack += secondsSince(start);

    start = std::chrono::steady_clock::now();
    buildGridGeometry(ctx, shot, lastBuiltWindow(ctx), shot.showRowLines || shot.showColumnLines,
                      shot.showTriangles, shot.showQuads);
    if (times) times->build += secondsSince(start);
    return shot;
}

void renderTifDir(ViewerContext& ctx, const TifDirSource& source, const std::string& outDir,
                  void (*redraw)(ViewerContext&)) {
    if (ctx.layers.grids.empty()) {
        std::printf("batch shots need a grid layer in the scene\n");
        std::fflush(stdout);
        return;
    }
    for (const TifName& file : keptTifNames(listFiles(source.folder))) {
        std::printf("%s\n", file.kept.c_str());
        std::fflush(stdout);
        loadBatchGrid(ctx, source, file.listed);
        captureScreenshot(ctx, outDir + "/shot_" + file.kept + ".png", 1, ExistingImage::Replace);
        if (redraw) redraw(ctx);
    }
}

#include "app/batch_shots.h"

#include <algorithm>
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

std::vector<TifName> withoutNameClashes(const std::vector<TifName>& names, const std::string& folder,
                                        FILE* messages) {
    std::vector<TifName> kept;
    for (const TifName& name : names) {
        auto earlier = std::find_if(kept.begin(), kept.end(),
                                    [&](const TifName& k) { return k.kept == name.kept; });
        if (earlier == kept.end()) {
            kept.push_back(name);
            continue;
        }
        std::fprintf(messages, "%s/%s would write the same image as %s: skipped\n", folder.c_str(),
                     name.listed.c_str(), earlier->listed.c_str());
        std::fflush(messages);
    }
    return kept;
}

GridLayer seriesGridRecord(const TifDirSource& source, const std::string& listedName,
                           const GridLayer& looksLike) {
    GridLayer grid;
    grid.path = source.folder + "/" + listedName;
    grid.color = source.color;
    grid.add = source.add;
    copyDisplaySwitches(grid, looksLike);
    grid.style = source.style;
    if (source.style.startMode >= 0) setGridMode(grid, source.style.startMode);
    return grid;
}

GridLayer& replaceLastGrid(ViewerContext& ctx, const TifDirSource& source,
                           const std::string& listedName) {
    std::vector<GridLayer>& grids = ctx.layers.grids;
    GridLayer grid = seriesGridRecord(source, listedName, grids.back());
    releaseGrid(grids.back());
    removeLast(grids);
    grids.push_back(grid);
    return grids.back();
}

static double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void readSeriesGrid(GridLayer& grid, const TifDirSource& source, const GridLayer* base,
                    BatchStepTimes* times) {
    auto start = std::chrono::steady_clock::now();
    readGridRaster(grid.path, grid.values, grid.width, grid.height, grid.cellSize, grid.xll,
                   grid.yll, grid.noData);
    if (grid.style.hasRamp) {
        if (grid.style.range == StyleRange::Auto) {
            const ValueRange own = grid.values && grid.width > 0 && grid.height > 0
                                       ? layerRange(grid.values.get(), size_t(grid.width) * size_t(grid.height), grid.noData)
                                       : ValueRange{};
            std::string message;
            if (!resolveStyleRamp(grid.style, own, ValueRange{}, message)) {
                std::printf("%s\n", message.c_str());
                std::fflush(stdout);
            }
        }
        keepOwnValues(grid);
    }
    if (times) times->read += secondsSince(start);

    start = std::chrono::steady_clock::now();
    if (source.add && base) accumulateGrid(grid, *base, source.threshold);
    if (times) times->stack += secondsSince(start);
}

PreparedSeriesGrid prepareSeriesGrid(GridLayer record, const TifDirSource& source, const GridLayer* base,
                                     const WindowSquare& square) {
    PreparedSeriesGrid prepared;
    prepared.grid = std::move(record);
    prepared.square = square;
    GridLayer& grid = prepared.grid;
    readSeriesGrid(grid, source, base);
    prepared.geometry = computeGridGeometry(grid, square.x0, square.y0, square.side, square.side,
                                            grid.showRowLines || grid.showColumnLines, grid.showTriangles,
                                            grid.showQuads, grid.xll, grid.yll);
    return prepared;
}

GridLayer& loadBatchGrid(ViewerContext& ctx, const TifDirSource& source,
                         const std::string& listedName, BatchStepTimes* times) {
    GridLayer& shot = replaceLastGrid(ctx, source, listedName);
    const int base = ctx.window.baseGridIndex;
    readSeriesGrid(shot, source, base != -1 ? &ctx.layers.grids[base] : nullptr, times);
    if (shot.style.hasRamp) setLegendFrom(ctx, shot.style);

    const auto start = std::chrono::steady_clock::now();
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
    for (const TifName& file :
         withoutNameClashes(keptTifNames(listFiles(source.folder)), source.folder, stdout)) {
        std::printf("%s\n", file.kept.c_str());
        std::fflush(stdout);
        loadBatchGrid(ctx, source, file.listed);
        captureScreenshot(ctx, outDir + "/shot_" + file.kept + ".png", 1, ExistingImage::Replace);
        if (redraw) redraw(ctx);
    }
}

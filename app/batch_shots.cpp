/*
 * Renders one image per file of a folder of GeoTIFFs, or one per step of a mesh series, always
 * from the current view. For a folder, the listed names are cut to those ending in "tif" in any
 * letter case. Of names whose lower-case forms match, only the first is kept. Each remaining file
 * is loaded into the last grid slot and matched to a vector field step by its place in the
 * natural-order listing; the frame is then captured and optionally redrawn.
 */
#include "app/batch_shots.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "model/numbers.h"
#include "app/mesh_result_steps.h"
#include "app/series_grid.h"
#include "app/vector_field_steps.h"
#include "output/screenshot.h"
#include "readers/series_listing.h"
#include "render/layer_upload.h"

// The suffix is tested on the lower-case copy, so "A.TIF" and "a.tif" both pass and "b.tiff"
// fails. The size check keeps compare from starting before the string for names shorter than three
// characters.
std::vector<TifName> keptTifNames(const std::vector<std::string>& names) {
    std::vector<TifName> kept;
    for (const std::string& name : names) {
        const std::string lower = lowerCase(name);
        if (lower.size() >= 3 && lower.compare(lower.size() - 3, 3, "tif") == 0)
            kept.push_back({name, lower});
    }
    return kept;
}

std::vector<TifName> withoutNameClashes(const std::vector<TifName>& names, const std::string& folder,
                                        FILE* messages) {
    std::vector<TifName> kept;
    for (const TifName& name : names) {
        // The search runs only over the names kept so far, so the first name in listing order wins
        // a clash and each later duplicate is reported against it.
        auto earlier = std::find_if(kept.begin(), kept.end(),
                                    [&](const TifName& k) { return k.kept == name.kept; });
        if (earlier == kept.end()) {
            kept.push_back(name);
            continue;
        }
        std::fprintf(messages, "%s/%s would write the same image as %s: skipped\n", folder.c_str(),
                     name.listed.c_str(), earlier->listed.c_str());
        // Flushed at once so the skip line keeps its place among the shot names printed on the
        // same stream.
        std::fflush(messages);
    }
    return kept;
}

GridLayer& loadBatchGrid(ViewerContext& ctx, const TifDirSource& source,
                         const std::string& listedName, BatchStepTimes* times) {
    // The old raster is released before the new file is prepared, so at most one result raster is
    // held while the next one is read.
    releaseGrid(ctx.layers.grids.back());
    const std::string path = source.folder + "/" + listedName;
    PreparedSeries prepared = prepareSeriesFile(seriesRequest(ctx, SeriesPlace::lastGrid, source, path), times);
    // Only the install step is timed here and added to times->build; the same pointer is passed on
    // to prepareSeriesFile for the preparation.
    const auto start = std::chrono::steady_clock::now();
    GridLayer& shot = installSeriesGrid(ctx, SeriesPlace::lastGrid, source, path, prepared);
    if (times) times->build += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return shot;
}

void renderTifDir(ViewerContext& ctx, const TifDirSource& source, const std::string& outDir,
                  void (*redraw)(ViewerContext&)) {
    if (ctx.layers.grids.empty()) {
        std::printf("batch shots need a grid layer in the scene\n");
        std::fflush(stdout);
        return;
    }
    // A folder that cannot be listed makes no shot and no line, as specified.
    std::vector<std::string> names;
    std::string error;
    (void)listSeriesFiles(source.folder, SeriesOrder::directory, names, error);
    // vector_field_series files go with the steps in natural order.
    std::vector<std::string> steps;
    (void)listSeriesFiles(source.folder, SeriesOrder::natural, steps, error);
    for (const TifName& file : withoutNameClashes(keptTifNames(names), source.folder, stdout)) {
        std::printf("%s\n", file.kept.c_str());
        std::fflush(stdout);
        loadBatchGrid(ctx, source, file.listed);
        // The step index is the file's position in the natural-order listing, not in the directory
        // order that drives the loop; a file missing from that listing leaves the field step
        // unchanged.
        const auto step = std::find(steps.begin(), steps.end(), file.listed);
        if (step != steps.end()) showFieldStep(ctx, step - steps.begin());
        // ExistingImage::Replace overwrites an image from an earlier batch; within one batch, name
        // clashes were already removed.
        captureScreenshot(ctx, outDir + "/shot_" + file.kept + ".png", 1, ExistingImage::Replace);
        if (redraw) redraw(ctx);
    }
}

void renderMeshSteps(ViewerContext& ctx, const std::string& outDir, void (*redraw)(ViewerContext&)) {
    // Steps run from 0; after the loop the last step stays shown.
    for (int step = 0; step < meshSeriesLength(ctx); ++step) {
        const std::string name = meshStepName(ctx, step);
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        showMeshSeriesStep(ctx, step);
        captureScreenshot(ctx, outDir + "/shot_" + name + ".png", 1, ExistingImage::Replace);
        if (redraw) redraw(ctx);
    }
}

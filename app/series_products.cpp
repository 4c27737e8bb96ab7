/*
 * Builds the first tif_dir's point and whole-grid products: hydrograph rows read at a point, the
 * CSV and PNG files written from them, the envelope computed over the series, its maximum turned
 * into south-first grid cells, and the times of the steps the envelope kept. The functions hold no
 * state of their own and answer through return values and out-parameters.
 */
#include "app/series_products.h"

#include "app/mesh_result_steps.h"
#include "model/mesh_result_layer.h"

#include <algorithm>

#include "app/series_grid.h"
#include "model/memory_limits.h"
#include "output/hydrograph_writer.h"
#include "readers/raster_reader.h"

std::vector<HydrographRow> seriesHydrograph(const ViewerContext& ctx, const std::vector<std::string>& names,
                                            double x, double y) {
    // The caller must make sure a tif_dir exists; index 0 is not checked.
    const TifDirSource& source = ctx.layers.tifDirs[0];
    return readHydrograph(source.folder, names, x, y, stackingBase(ctx, source), source.threshold);
}

std::string hydrographQuantity(const ViewerContext& ctx) {
    // A mesh series, when present, decides the quantity before any tif_dir is looked at.
    if (const MeshLayer* mesh = meshSeriesLayer(ctx))
        return mesh->result->drawing == MeshResultDrawing::Water ? "stacked height" : "value";
    return stackingBase(ctx, ctx.layers.tifDirs[0]) ? "stacked height" : "value";
}

bool writeHydrographFiles(const ViewerContext& ctx, const std::vector<HydrographRow>& rows,
                          const std::string& dir, double x, double y, std::string& written, std::string& error,
                          const SeriesTimes* times) {
    char stem[128];
    // Two decimals keep the name short: x 1234.5, y 67 gives hydrograph_1234.50_67.00.
    std::snprintf(stem, sizeof stem, "hydrograph_%.2f_%.2f", x, y);
    const std::string path = dir + "/" + stem;
    if (!writeHydrographCsv(rows, path + ".csv", error, times)) return false;
    char title[128];
    std::snprintf(title, sizeof title, "hydrograph at x %.2f, y %.2f", x, y);
    // Cleared so that only a note the plot leaves while still succeeding (such as no font) shows
    // in brackets in `written`.
    error.clear();
    if (!writeHydrographPlot(rows, title, hydrographQuantity(ctx), path + ".png", error, times)) return false;
    written = path + ".csv, " + path + ".png" + (error.empty() ? "" : " (" + error + ")");
    return true;
}

bool seriesEnvelope(const ViewerContext& ctx, const std::vector<std::string>& names, EnvelopeResult& envelope,
                    std::string& error, FILE* messages) {
    const TifDirSource& source = ctx.layers.tifDirs[0];
    return computeEnvelope(source.folder, names, source.threshold, envelope, error, messages);
}

bool envelopeMaximumCells(const EnvelopeResult& envelope, RasterCells& cells, std::string& error) {
    // Width times height is taken in 64 bits so large grids do not overflow an int.
    const int64_t count = static_cast<int64_t>(envelope.width) * envelope.height;
    const int64_t available = memoryForDataBytes();
    // A negative figure from memoryForDataBytes skips the limit, leaving only the allocation to
    // fail.
    if ((available >= 0 && count * static_cast<int64_t>(sizeof(float)) > available) ||
        !allocFloatArray(cells.values, count)) {
        error = "envelope: no memory to show its " + std::to_string(envelope.width) + " x " +
                std::to_string(envelope.height) + " cells";
        return false;
    }
    // The envelope's rows run top-down as in the files; grids hold the south row first.
    for (int32_t r = 0; r < envelope.height; ++r)
        std::copy(envelope.maximum.begin() + static_cast<ptrdiff_t>(r) * envelope.width,
                  envelope.maximum.begin() + static_cast<ptrdiff_t>(r + 1) * envelope.width,
                  cells.values.get() + static_cast<ptrdiff_t>(envelope.height - 1 - r) * envelope.width);
    // The x cell size serves both axes; the origin is the top-left corner, so with top 100, cell 2
    // and height 3 the south row's centre lies at 100 - 1 - 4 = 95.
    const double cellSize = envelope.geoTransform[1];
    cells.placement = {envelope.width,
                       envelope.height,
                       envelope.geoTransform[0] + 0.5 * cellSize,
                       envelope.geoTransform[3] - 0.5 * cellSize - (envelope.height - 1) * cellSize,
                       cellSize,
                       envelopeMaximumNoData};
    return true;
}

std::vector<double> envelopeStepSeconds(const EnvelopeResult& envelope, const std::vector<std::string>& names,
                                        const SeriesTimes& times) {
    std::vector<double> seconds;
    // Walks envelope.skipped alongside names, so names a, b, c with b skipped keep the times of
    // steps 0 and 2.
    size_t skipped = 0;  // skipped names come in series order
    for (size_t k = 0; k < names.size(); ++k) {
        if (skipped < envelope.skipped.size() && envelope.skipped[skipped] == names[k]) {
            ++skipped;
            continue;
        }
        seconds.push_back(fileTime(times, k));
    }
    return seconds;
}

/*
 * Runs the viewer's series products when their keys are pressed: probing the point under the
 * cursor, writing a hydrograph at the probed point, and computing and showing an envelope. Each
 * reports through say and returns at the first unmet precondition. writeProbeHydrograph needs an
 * earlier successful probeAtPixel. Both series products list the session's series first and write
 * into the scene's first out_dir. The envelope is then shown through the same seriesRequest,
 * preparation and installSeriesGrid path that shows a series file.
 */
#include "app/series_product_keys.h"

#include <cstdio>

#include "app/mesh_result_products.h"
#include "app/mesh_result_steps.h"
#include "app/probe.h"
#include "app/series_grid.h"
#include "app/series_products.h"
#include "app/series_stepping.h"
#include "output/envelope_writer.h"

static void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Flushing makes each line appear at once even when stdout is buffered, for example when it is
    // piped.
    std::fflush(stdout);
}

// The series' times when the scene has a time_from_name or time_file line;
// when they cannot be had the line says why and the files go without them.
static bool sceneTimes(const ViewerContext& ctx, const std::vector<std::string>& names, SeriesTimes& times) {
    // With no time rule set it returns false silently; a line is printed only when a set rule
    // fails.
    if (!timeRuleSet(ctx.layers.timeRule)) return false;
    std::string error;
    if (seriesTimes(ctx.layers.timeRule, names, times, error)) return true;
    say("times: " + error + ": written without times");
    return false;
}

void probeAtPixel(ViewerContext& ctx, ViewerSession& session, int px, int py) {
    ProbePick pick = pickAtPixel(ctx, px, py);
    if (!pick.hit) {
        say("probe: nothing under the cursor");
        return;
    }
    // The pick is stored only on a hit, so a miss keeps the previous probed point for the
    // hydrograph.
    session.probe.probed = true;
    session.probe.pick = pick;
    say(probeLine(ctx, pick.x, pick.y));
}

void writeProbeHydrograph(ViewerContext& ctx, ViewerSession& session) {
    if (!session.probe.probed) {
        say("hydrograph: probe a point first");
        return;
    }
    if (ctx.layers.outDirs.empty()) {
        say("hydrograph: no out_dir in the scene");
        return;
    }
    if (!listSessionSeries(ctx, session.series)) return;
    const ProbePick& pick = session.probe.pick;
    // A mesh series layer takes its rows from the mesh; otherwise they are read from the listed
    // series files at the probed map point.
    const std::vector<HydrographRow> rows = meshSeriesLayer(ctx)
                                                ? meshHydrograph(ctx, pick.x, pick.y)
                                                : seriesHydrograph(ctx, session.series.names, pick.x, pick.y);
    std::string written, error;
    SeriesTimes times;
    const bool timed = sceneTimes(ctx, session.series.names, times);
    // A null times pointer writes the hydrograph files without times.
    if (!writeHydrographFiles(ctx, rows, ctx.layers.outDirs[0], pick.x, pick.y, written, error,
                              timed ? &times : nullptr)) {
        say(error);
        return;
    }
    say("hydrograph of " + std::to_string(rows.size()) + " files: " + written);
}

void showEnvelope(ViewerContext& ctx, ViewerSession& session) {
    // A mesh series writes envelope.nc into the first out_dir and returns without showing any
    // grid.
    if (meshSeriesLayer(ctx)) {
        std::string error;
        if (ctx.layers.outDirs.empty()) say("envelope: no out_dir in the scene");
        else if (!writeMeshSeriesEnvelope(ctx, ctx.layers.outDirs[0], 0, error)) say(error);
        else say("envelope of " + std::to_string(meshSeriesLength(ctx)) + " steps: " + ctx.layers.outDirs[0] + "/envelope.nc");
        return;
    }
    if (!listSessionSeries(ctx, session.series)) return;
    EnvelopeResult envelope;
    std::string error;
    if (!seriesEnvelope(ctx, session.series.names, envelope, error, stdout)) {
        say(error);
        return;
    }
    std::string written;
    // Without an out_dir nothing is written and `written` stays empty, but the envelope is still
    // shown from its cells in memory.
    if (!ctx.layers.outDirs.empty()) {
        SeriesTimes times;
        std::vector<double> stepSeconds;
        const bool timed = sceneTimes(ctx, session.series.names, times);
        // The per-step seconds are computed only when the scene's times could be had.
        if (timed) stepSeconds = envelopeStepSeconds(envelope, session.series.names, times);
        if (writeEnvelope(envelope, ctx.layers.outDirs[0], error, timed ? &stepSeconds : nullptr)) {
            // Only the maximum's file is remembered; it is the one read again when lod terrain
            // needs the maximum tile by tile.
            written = ctx.layers.outDirs[0] + "/envelope_max.tif";
            say("envelope of " + std::to_string(envelope.steps) + " files: " + ctx.layers.outDirs[0] +
                (timed ? "/envelope_{max,arrival,duration,arrival_seconds}.tif" : "/envelope_{max,arrival,duration}.tif"));
        } else {
            say(error);
        }
    }
    RasterCells cells;
    if (!envelopeMaximumCells(envelope, cells, error)) {
        say(error);
        return;
    }
    // The envelope is shown with the colour, style and threshold of the scene's first tif_dir
    // source.
    const TifDirSource& source = ctx.layers.tifDirs[0];
    // Without a written file, the folder plus "/envelope" only names the grid; its cells come from
    // memory.
    const std::string path = written.empty() ? source.folder + "/envelope" : written;
    const SeriesRequest request = seriesRequest(ctx, SeriesPlace::seriesLayer, source, path);
    // Over lod terrain the written maximum is read tile by tile, as a file of the series is.
    PreparedSeries prepared = request.lodBase.present && !written.empty() ? prepareSeriesFile(request)
                                                                          : prepareSeriesCells(request, std::move(cells));
    GridLayer& grid = installSeriesGrid(ctx, SeriesPlace::seriesLayer, source, path, prepared);
    // The probe reads an "add" grid's own value from its file: without the
    // written maximum there is none to read, and the grid's value is given.
    if (written.empty()) grid.add = false;
    // The text is kept in the session as well as printed.
    session.cornerText = "envelope: maximum over " + std::to_string(envelope.steps) + " files";
    say(session.cornerText);
}

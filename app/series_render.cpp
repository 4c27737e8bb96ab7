#include "app/series_render.h"

#include "app/view_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <cpl_error.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/batch_shots.h"
#include "app/fit_view.h"
#include "app/camera_path_play.h"
#include "app/layer_styles.h"
#include "app/mesh_result_products.h"
#include "app/mesh_ranges.h"
#include "app/mesh_result_steps.h"
#include "app/navigation.h"
#include "app/series_grid.h"
#include "app/series_products.h"
#include "app/vector_field_steps.h"
#include "app/view_lines.h"
#include "app/probe.h"
#include "app/progress.h"
#include "app/overview_progress.h"
#include "app/render_interrupt.h"
#include "app/scene_preparation.h"
#include "geometry/frame_label.h"
#include "geometry/grid_geometry.h"
#include "geometry/text_raster.h"
#include "model/mesh_result_layer.h"
#include "model/messages.h"
#include "model/scene_setup.h"
#include "output/envelope_writer.h"
#include "output/hydrograph_writer.h"
#include "output/image_capture.h"
#include "output/screenshot.h"
#include "output/temporary_file.h"
#include "output/video_encoder.h"
#include "readers/envelope.h"
#include "readers/grid_accumulation.h"
#include "readers/raster_reader.h"
#include "readers/series_range.h"
#include "readers/series_listing.h"
#include "render/egl_context.h"
#include "render/gl_setup.h"
#include "render/layer_upload.h"
#include "render/lod_terrain_draw.h"
#include "render/lod_water_draw.h"
#include "scene/scene_lines.h"

namespace {

const char* const messagePrefix = "vemo-render: ";

// One line of vemo-render's own on standard error.
void report(const std::string& message) {
    std::fprintf(stderr, "%s%s\n", messagePrefix, message.c_str());
    std::fflush(stderr);
}

// A folder the run writes into: made when missing and its parent exists.
bool readyFolder(const std::string& path, const std::string& what) {
    std::error_code error;
    // Only the last part is made; a missing parent is reported as mkdir reports it.
    const bool missing = std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found &&
                         error == std::errc::no_such_file_or_directory;
    if (missing && !std::filesystem::create_directory(path, error) && error) {
        report(what + " " + path + " is missing and cannot be made: " + error.message());
        return false;
    }
    if (std::filesystem::is_directory(path, error) && access(path.c_str(), W_OK | X_OK) == 0) return true;
    report(what + " " + path + " is missing or not writable");
    return false;
}

// Problems the readers report while a worker prepares a file are kept for
// that file's one line instead of being printed on their own.
thread_local std::vector<std::string>* collectedProblems = nullptr;

std::string withoutNewlines(std::string text) {
    text.erase(0, text.find_first_not_of('\n'));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// Notes (reading as it goes) reach standard error only with --verbose, as
// they come; problems always, one line each.
void routeMessages(bool verbose) {
    setMessageSink([verbose](MessageKind kind, const std::string& text) {
        if (kind == MessageKind::Note) {
            if (verbose) {
                std::fputs(text.c_str(), stderr);
                std::fflush(stderr);
            }
            return;
        }
        const std::string line = withoutNewlines(text);
        if (line.empty()) return;
        if (collectedProblems) collectedProblems->push_back(line);
        else report(line);
    });
}

// One series file prepared off the GL thread (app/series_preparation.h).
struct PreparedFile {
    std::string name;
    std::string path;
    PreparedSeries series;
    std::vector<FieldStepCells> fields;  // the vector_field_series rasters of the same step
};

// What every file's preparation shares: the request of the first, its path
// aside, and the source it is installed with.
struct SeriesJob {
    TifDirSource source;
    SeriesRequest request;
};

// What one file's preparation needs beyond the job: its name, the window its
// geometry is for, and its step's vector field files.
struct FileTask {
    std::string name;
    WindowSquare square;
    std::vector<FieldStepFiles> fields;
};

PreparedFile prepareFile(const SeriesJob& job, const FileTask& task) {
    PreparedFile file;
    file.name = task.name;
    file.path = job.source.folder + "/" + task.name;
    SeriesRequest request = job.request;
    request.path = file.path;
    request.square = task.square;
    file.series = prepareSeriesFile(request);
    file.fields = readFieldStep(task.fields);
    return file;
}

// The frame's label: white text on a dark box in the upper-left corner,
// clear of the legends.
void drawLabel(CapturedImage& image, const Font& font, const std::string& text, int factor) {
    drawFrameLabel(image.rgb.data(), image.width, image.height, font, text, factor, image.furniture);
}

// Images are encoded and written on a worker, one at a time and in order, so
// that drawing the next file overlaps the encoding of this one.
struct ImageSink {
    std::future<bool> pending;
    VideoWriter video;
    bool videoOpen = false;
    bool videoFailed = false;
    int failures = 0;

    void settle() {
        if (pending.valid() && !pending.get()) ++failures;
    }
};

void submitImage(ImageSink& sink, std::shared_ptr<CapturedImage> image, const std::string& path) {
    sink.settle();
    sink.pending = std::async(std::launch::async, [&sink, image, path] {
        bool ok = writeCapturedPng(path, *image, ExistingImage::Replace, stderr, messagePrefix);
        if (sink.videoOpen && !sink.videoFailed) {
            std::string error;
            if (!addVideoFrame(sink.video, image->rgb.data(), error)) {
                report("video " + sink.video.path + ": " + error);
                sink.videoFailed = true;
                ok = false;
            }
        }
        return ok;
    });
}



// A prepared file with what went wrong while it was read: GDAL's failures
// (a damaged file reads as zeros otherwise) and the readers' problems.
struct CheckedFile {
    PreparedFile file;
    std::vector<std::string> problems;
    bool damaged = false;
};

void CPL_STDCALL collectGdalError(CPLErr kind, CPLErrorNum, const char* message) {
    auto* checked = static_cast<CheckedFile*>(CPLGetErrorHandlerUserData());
    if (kind < CE_Failure || !checked) return;
    checked->damaged = true;
    checked->problems.push_back(message ? message : "GDAL read error");
}

CheckedFile prepareChecked(const SeriesJob& job, FileTask task) {
    CheckedFile checked;
    collectedProblems = &checked.problems;
    CPLPushErrorHandlerEx(collectGdalError, &checked);
    checked.file = prepareFile(job, task);
    CPLPopErrorHandler();
    collectedProblems = nullptr;
    return checked;
}

// Every pixel the background's: no layer reached the image.
bool nothingDrawn(const CapturedImage& image, bool blackBackground) {
    const uint8_t background = blackBackground ? 0 : 255;
    return std::all_of(image.rgb.begin(), image.rgb.end(), [&](uint8_t v) { return v == background; });
}

// How a run went, for its status and its closing line.
struct RunTally {
    long long files = 0;   // series files read or drawn, or 1 for a still
    long long frames = 0;  // frames drawn and handed on to be written
    int failures = 0;
};

// What the run got through, for its closing line and an interruption's:
// "7 files", or with several frames per file "20 frames (7 files)", since
// a file's frames may be cut short.
std::string tallyText(const RunTally& tally, const RenderOptions& options) {
    const auto count = [](long long n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    if (options.still) return count(tally.files, "image");
    if (drawsFrames(options) && options.framesPerStep > 1)
        return count(tally.frames, "frame") + " (" + count(tally.files, "file") + ")";
    return count(tally.files, "file");
}

void renderStill(ViewerContext& ctx, const RenderOptions& options, const std::string& outDir, RunTally& tally) {
    int counter = 0;
    const std::string path = options.stillPath.empty() ? nextScreenshotPath(outDir, counter) : options.stillPath;
    // A name the user gave is theirs to replace (replaceableOutputs checked it).
    const ExistingImage existing = options.stillPath.empty() ? ExistingImage::Keep : ExistingImage::Replace;
    CapturedImage image;
    std::string error;
    tally.files = 1;
    if (!captureImage(ctx, options.factor, CaptureMethod::automatic, image, error)) {
        report("could not write image " + path + ": " + error);
        ++tally.failures;
        return;
    }
    if (nothingDrawn(image, ctx.view.blackBackground)) {
        report(path + ": nothing drawn, every pixel is background");
        ++tally.failures;
    }
    if (!writeCapturedPng(path, image, existing, stderr, messagePrefix)) ++tally.failures;
    else if (!options.quiet) std::fprintf(stderr, "%s\n", path.c_str());
}

// --series-range: the range "ramp ... series" colours the first tif_dir by,
// read once, as MIN,MAX for the --range of later runs.
int printSeriesRange(const ViewerContext& ctx, const std::vector<std::string>& names) {
    const TifDirSource& source = ctx.layers.tifDirs[0];
    ValueRange range;
    if (source.style.rampReady && source.style.range == StyleRange::Series) {
        range = {source.style.min, source.style.max, true};
    } else {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back(source.folder + "/" + name);
        range = seriesRange(paths);
    }
    if (!range.valid) {
        report("--series-range: no value in the files of " + source.folder);
        return 1;
    }
    std::printf("%.17g,%.17g\n", range.min, range.max);
    return 0;
}

// --probe, --csv and --envelope: what the series holds at a point and over
// every cell, over the whole series (not only this process's part).
int seriesProducts(const ViewerContext& ctx, const RenderOptions& options, const std::vector<std::string>& names,
                   const SeriesTimes* times) {
    std::string error;
    int failures = 0;
    if (options.printRange) failures += printSeriesRange(ctx, names);
    if (options.probe) {
        std::printf("%s\n", probeLine(ctx, options.probeX, options.probeY).c_str());
        if (!options.csv.empty() &&
            !writeHydrographCsv(seriesHydrograph(ctx, names, options.probeX, options.probeY), options.csv, error,
                                times)) {
            report(error);
            ++failures;
        }
    }
    if (options.envelopeCell > 0) {
        report("--envelope-cell rasterises a mesh envelope: the tif_dir's envelope is made of cells already");
        ++failures;
    }
    if (!options.envelopeDir.empty() && interruptSignal() == 0) {
        EnvelopeResult envelope;
        std::vector<double> stepSeconds;
        if (!readyFolder(options.envelopeDir, "envelope folder")) {
            ++failures;
        } else if (!seriesEnvelope(ctx, names, envelope, error, stderr) ||
                   !writeEnvelope(envelope, options.envelopeDir, error,
                                  times ? &(stepSeconds = envelopeStepSeconds(envelope, names, *times)) : nullptr)) {
            report(error);
            ++failures;
        }
    }
    return failures;
}

// --probe, --csv, --envelope and --series-range over the steps of the
// scene's mesh results. A step that cannot be read is one failure, however
// many of them read it (the reader says why each time).
int meshSeriesProducts(const ViewerContext& ctx, const RenderOptions& options) {
    int failures = 0, stepsUnread = 0;
    if (options.printRange) {
        const MeshLayer& mesh = *meshSeriesLayer(ctx);
        const ValueRange range = mesh.style.rampReady && mesh.style.range == StyleRange::Series
                                     ? ValueRange{mesh.style.min, mesh.style.max, true}
                                     : meshSeriesRange(mesh);
        if (range.valid) {
            std::printf("%.17g,%.17g\n", range.min, range.max);
        } else {
            report("--series-range: no value in the steps of " + mesh.result->path);
            ++failures;
        }
    }
    if (options.probe) {
        std::printf("%s\n", probeLine(ctx, options.probeX, options.probeY).c_str());
        std::string error;
        if (!options.csv.empty()) {
            const std::vector<HydrographRow> rows = meshHydrograph(ctx, options.probeX, options.probeY);
            stepsUnread = static_cast<int>(
                std::count_if(rows.begin(), rows.end(), [](const HydrographRow& row) { return !row.readable; }));
            if (!writeHydrographCsv(rows, options.csv, error)) {
                report(error);
                ++failures;
            }
        }
    }
    if (!options.envelopeDir.empty() && interruptSignal() == 0) {
        std::string error;
        int leftOut = 0;
        if (!readyFolder(options.envelopeDir, "envelope folder") ||
            !writeMeshSeriesEnvelope(ctx, options.envelopeDir, options.envelopeCell, error, &leftOut)) {
            if (!error.empty()) report(error);
            ++failures;
        }
        stepsUnread = std::max(stepsUnread, leftOut);
    }
    return failures + stepsUnread;
}

// The video beside the frames, when asked for; false (counted) when it
// cannot be opened.
bool openSinkVideo(ImageSink& sink, const RenderOptions& options, RunTally& tally) {
    if (options.video.empty()) return true;
    std::string error;
    if (!openVideo(sink.video, options.video, options.width * options.factor, options.height * options.factor,
                   options.fps, error)) {
        report("video " + options.video + ": " + error);
        ++tally.failures;
        return false;
    }
    sink.videoOpen = true;
    return true;
}

// Waits for the last image and ends the video: finished under its name, or
// (failed or interrupted, when it would stop part-way) removed.
void closeSink(ImageSink& sink, const RenderOptions& options, RunTally& tally) {
    sink.settle();
    tally.failures += sink.failures;
    if (!sink.videoOpen) return;
    std::string error;
    if (interruptSignal() != 0) {
        abandonVideo(sink.video);
    } else if (sink.videoFailed || !finishVideo(sink.video, error)) {
        if (!sink.videoFailed) report("video " + options.video + ": " + error);
        abandonVideo(sink.video);
        ++tally.failures;
    }
}

// Draws the scene as it stands into one frame and hands it to the sink; a
// frame in which nothing was drawn is written but counts as a failure.
void captureFrame(ViewerContext& ctx, const RenderOptions& options, const std::optional<Font>& font,
                  const std::string& label, const std::string& path, ImageSink& sink, RunTally& tally) {
    auto image = std::make_shared<CapturedImage>();
    std::string error;
    if (!captureImage(ctx, options.factor, CaptureMethod::automatic, *image, error)) {
        report("could not draw " + path + ": " + error);
        ++tally.failures;
        return;
    }
    if (nothingDrawn(*image, ctx.view.blackBackground)) {
        report(path + ": nothing drawn, every pixel is background");
        ++tally.failures;
    }
    if (font) drawLabel(*image, *font, label, options.factor);
    submitImage(sink, image, path);
    ++tally.frames;
}

void renderSeries(ViewerContext& ctx, const RenderOptions& options, const std::vector<std::string>& names,
                  const SeriesTimes& times, const std::string& outDir, RunTally& tally) {
    SceneLayers& layers = ctx.layers;
    const TifDirSource& source = layers.tifDirs[0];
    std::string error;
    // Names whose images would replace one another: the later are left out.
    const std::vector<TifName> listed = keptTifNames(names);
    const std::vector<TifName> files = withoutNameClashes(listed, source.folder, stderr);
    tally.failures += static_cast<int>(listed.size() - files.size());
    // Each file's place among all names (files leave out only name clashes):
    // its step and time count over the whole series, as the whole run counts them.
    std::vector<size_t> placeInSeries;
    std::vector<double> secondsOfFiles;
    for (size_t i = 0, inSeries = 0; i < files.size(); ++i) {
        while (inSeries + 1 < names.size() && names[inSeries] != files[i].listed) ++inSeries;
        placeInSeries.push_back(inSeries);
        if (inSeries < times.seconds.size()) secondsOfFiles.push_back(times.seconds[inSeries]);
    }
    // A path keyed by time follows the files' times: refused when they have
    // none. A path keyed by step ignores them.
    const bool timeKeyed = followsPath(ctx.cameraPath) && ctx.cameraPath.timeKeys;
    const std::vector<double>* fileSeconds =
        timeKeyed && !times.seconds.empty() && secondsOfFiles.size() == files.size() ? &secondsOfFiles : nullptr;
    if (timeKeyed && !fileSeconds) {
        report("camera path " + ctx.cameraPath.file + " is keyed by time, but the series' files have no times");
        ++tally.failures;
        return;
    }
    // A part is a run of frames; with one frame per file, a run of files.
    const int perStep = options.framesPerStep;
    const SeriesRange part = partOfSeries(static_cast<long long>(files.size()) * perStep, options.partIndex,
                                          options.partCount);
    if (part.begin == part.end) {
        report("part " + std::to_string(options.partIndex) + "/" + std::to_string(options.partCount) + ": no files");
        return;
    }
    const long long firstFile = pathFrame(part.begin, perStep, fileSeconds).file;
    const long long endFile = pathFrame(part.end - 1, perStep, fileSeconds).file + 1;

    // Every file is shown as the viewer shows a series file (app/series_grid.h):
    // in the last grid's place, or as a layer of its own over a scene whose
    // only grid is the terrain; --mode is the series' start mode.
    SeriesJob job;
    job.source = source;
    refreshLodTerrain(ctx, options.factor * options.height);  // the tiles the frames draw, for the series' water
    refreshLodWater(ctx);
    if (options.gridMode >= 0) job.source.style.startMode = options.gridMode;
    job.request = seriesRequest(ctx, SeriesPlace::seriesLayer, job.source,
                                source.folder + "/" + files[firstFile].listed);

    // Along a camera path each file is prepared for the window of its first
    // frame, which depends on that frame alone.
    const bool onPath = followsPath(ctx.cameraPath);
    const PathTop pathTop = onPath ? measurePathTop(ctx) : PathTop{};
    if (onPath)
        if (const std::string below = pathBelowGround(ctx, part.begin, part.end, perStep, fileSeconds);
            !below.empty())
            report(below);
    auto taskFor = [&](long long i) {
        FileTask task{files[i].listed, job.request.square, fieldStepFiles(ctx, i)};
        if (onPath)
            task.square =
                pathWindowAtKey(ctx, pathFrame(std::max(i * perStep, part.begin), perStep, fileSeconds).key);
        return task;
    };

    std::optional<Font> font;
    if (!options.label.pieces.empty() && !(font = openFirstFont(defaultFontCandidates(), error))) {
        report(error);
        ++tally.failures;
        return;
    }
    ImageSink sink;
    if (!openSinkVideo(sink, options, tally)) return;

    Progress progress = startProgress(stderr, static_cast<int>(endFile - firstFile), options.quiet);
    std::future<CheckedFile> next = std::async(std::launch::async, prepareChecked, std::cref(job), taskFor(firstFile));
    long long shown = -1;
    bool drawable = false;
    double seriesTop = -1e300;
    for (long long frame = part.begin; frame < part.end && interruptSignal() == 0; ++frame) {
        const PathFrame at = pathFrame(frame, perStep, fileSeconds);
        const long long i = at.file;
        if (i != shown) {
            shown = i;
            CheckedFile checked = next.get();
            if (i + 1 < endFile)
                next = std::async(std::launch::async, prepareChecked, std::cref(job), taskFor(i + 1));
            PreparedFile& file = checked.file;
            progressStep(progress, file.name);
            ++tally.files;
            drawable = file.series.readable && !checked.damaged;
            if (!drawable) {
                report("could not read " + file.path +
                       (checked.problems.empty() ? std::string() : ": " + checked.problems.front()));
                ++tally.failures;
                continue;
            }
            for (const std::string& problem : checked.problems) report(problem);
            if (onPath) {
                // The window the file was prepared for, before it is put in place.
                placeOnPath(ctx, at.key);
                followPath(ctx, pathTop, seriesTop);
            }
            GridLayer& grid = installSeriesGrid(ctx, SeriesPlace::seriesLayer, job.source, file.path, file.series);
            installFieldStep(ctx, file.fields);
            if (onPath) seriesTop = highestValue(grid);
        }
        if (!drawable) continue;
        if (onPath) {
            placeOnPath(ctx, at.key);
            followPath(ctx, pathTop, seriesTop);
        }
        // The step counts over the whole series, so a part labels as the whole run does.
        const std::string image = perStep == 1 ? "shot_" + files[i].kept + ".png" : pathFrameName(frame);
        captureFrame(ctx, options, font, labelText(options.label, files[i].listed, placeInSeries[i], times),
                     outDir + "/" + image, sink, tally);
    }
    if (next.valid()) next.wait();
    sink.settle();  // its failure lines before the bar's end
    finishProgress(progress);
    closeSink(sink, options, tally);
}

// The steps of the scene's mesh results, shown as key n and stepping show
// them (app/mesh_result_steps.h): one frame each, or along a camera path
// --frames-per-step frames each, the camera at the path's pose for each.
void renderMeshSeries(ViewerContext& ctx, const RenderOptions& options, const std::string& outDir, RunTally& tally) {
    const int perStep = options.framesPerStep;
    const long long steps = meshSeriesLength(ctx);
    const SeriesRange part = partOfSeries(steps * perStep, options.partIndex, options.partCount);
    if (part.begin == part.end) {
        report("part " + std::to_string(options.partIndex) + "/" + std::to_string(options.partCount) + ": no steps");
        return;
    }
    std::string error;
    std::optional<Font> font;
    if (!options.label.pieces.empty() && !(font = openFirstFont(defaultFontCandidates(), error))) {
        report(error);
        ++tally.failures;
        return;
    }
    const SeriesTimes times = meshSeriesTimes(ctx);
    const std::string mismatch = labelTimeMismatch(options.label, times.calendar);
    if (!mismatch.empty()) {
        report("--label " + mismatch);
        ++tally.failures;
        return;
    }
    // A path keyed by time follows the steps' own times.
    const bool onPath = followsPath(ctx.cameraPath);
    const bool timeKeyed = onPath && ctx.cameraPath.timeKeys;
    const std::vector<double>* stepSeconds =
        timeKeyed && static_cast<long long>(times.seconds.size()) == steps ? &times.seconds : nullptr;
    if (timeKeyed && !stepSeconds) {
        report("camera path " + ctx.cameraPath.file + " is keyed by time, but the steps of " +
               meshSeriesLayer(ctx)->result->path + " have no times");
        ++tally.failures;
        return;
    }
    const PathTop pathTop = onPath ? measurePathTop(ctx) : PathTop{};
    if (onPath)
        if (const std::string below = pathBelowGround(ctx, part.begin, part.end, perStep, stepSeconds);
            !below.empty())
            report(below);
    ImageSink sink;
    if (!openSinkVideo(sink, options, tally)) return;
    const long long firstStep = pathFrame(part.begin, perStep, stepSeconds).file;
    const long long endStep = pathFrame(part.end - 1, perStep, stepSeconds).file + 1;
    Progress progress = startProgress(stderr, static_cast<int>(endStep - firstStep), options.quiet);
    long long shown = -1;
    bool drawable = false;
    for (long long frame = part.begin; frame < part.end && interruptSignal() == 0; ++frame) {
        const PathFrame at = pathFrame(frame, perStep, stepSeconds);
        const int step = static_cast<int>(at.file);
        const std::string name = meshStepName(ctx, step);
        if (at.file != shown) {
            shown = at.file;
            progressStep(progress, name);
            ++tally.files;
            drawable = showMeshSeriesStep(ctx, step);
            if (!drawable) {
                report("could not read step " + std::to_string(step + 1) + " of " +
                       meshSeriesLayer(ctx)->result->path);
                ++tally.failures;
            }
        }
        if (!drawable) continue;
        if (onPath) {
            placeOnPath(ctx, at.key);
            followPath(ctx, pathTop, -1e300);
        }
        const std::string image = perStep == 1 ? "shot_" + name + ".png" : pathFrameName(frame);
        captureFrame(ctx, options, font, labelText(options.label, name, static_cast<size_t>(step), times),
                     outDir + "/" + image, sink, tally);
    }
    sink.settle();
    finishProgress(progress);
    closeSink(sink, options, tally);
}

// --range: the ramps that would read the whole series for their range take
// the given one instead. False when no tif_dir has "ramp ... series".
bool takeGivenRange(SceneDescription& scene, const RenderOptions& options) {
    bool taken = false;
    for (SceneLayerEntry& entry : scene.layers) {
        LayerStyle* style = nullptr;
        if (TifDirSource* source = std::get_if<TifDirSource>(&entry)) style = &source->style;
        if (MeshLayer* mesh = std::get_if<MeshLayer>(&entry)) style = &mesh->style;
        if (!style || !style->hasRamp || style->range != StyleRange::Series) continue;
        style->range = StyleRange::Fixed;
        style->min = options.rangeMin;
        style->max = options.rangeMax;
        taken = true;
    }
    return taken;
}

// --pos and --angles stand for the scene's own lines; a fit without given
// angles looks at heading 0, pitch -45 when the scene gives none either.
void takeGivenView(SceneDescription& scene, const RenderOptions& options) {
    if (options.posGiven) scene.start = StartPosition{true, options.posX, options.posY, options.posZ};
    if (options.anglesGiven) {
        scene.heading = options.heading;
        scene.pitch = options.pitch;
        scene.anglesGiven = true;
    }
    if (options.view != ViewChoice::Scene && !scene.anglesGiven) {
        scene.heading = 0;
        scene.pitch = -45;
    }
}

// --view: the camera moved onto the data once the scene is loaded. False
// (reported) when there is nothing to fit.
bool fitGivenView(ViewerContext& ctx, const RenderOptions& options) {
    if (options.view == ViewChoice::Scene) return true;
    std::string error;
    std::vector<std::string> skipped;
    const FitTarget target = options.view == ViewChoice::FitWet ? FitTarget::wet : FitTarget::grids;
    const bool fitted = fitViewToData(ctx, target, error, skipped);
    for (const std::string& line : skipped) report("--view: skipped " + line);
    if (!fitted) report("--view: " + error);
    // The pose chosen, as the scene lines that give it again (seen with --verbose).
    else emitMessage(MessageKind::Note, "%s", viewSceneLines(ctx.camera, ctx.sceneOriginX, ctx.sceneOriginY).c_str());
    return fitted;
}

// A run that draws nothing and prints no range has no use for the range a
// "ramp ... series" line would read the whole series for.
void dropUnusedSeriesRamps(SceneDescription& scene) {
    for (SceneLayerEntry& entry : scene.layers) {
        if (TifDirSource* source = std::get_if<TifDirSource>(&entry))
            if (source->style.range == StyleRange::Series) source->style.hasRamp = false;
        if (MeshLayer* mesh = std::get_if<MeshLayer>(&entry))
            if (mesh->style.range == StyleRange::Series) mesh->style.hasRamp = false;
    }
}

// Paths the run writes as files of their own must not name a pipe, a device,
// a link or a file the user may not write: replacing it would be no write.
bool replaceableOutputs(const RenderOptions& options) {
    bool ok = true;
    for (const std::string* path : {&options.csv, &options.video, &options.stillPath}) {
        if (path->empty()) continue;
        const std::string why = replacementRefusal(*path);
        if (why.empty()) continue;
        report("will not replace " + *path + ": it " + why);
        ok = false;
    }
    return ok;
}

// The folder of --still FILE, before the scene is loaded and drawn: found
// missing only at the write, it would cost the whole rendering.
bool stillFolderReady(const RenderOptions& options) {
    if (options.stillPath.empty()) return true;
    const size_t slash = options.stillPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : options.stillPath.substr(0, slash);
    struct stat info;
    std::string why;
    if (stat(folder.c_str(), &info) != 0) why = std::strerror(errno);
    else if (!S_ISDIR(info.st_mode)) why = "it is no folder";
    else if (access(folder.c_str(), W_OK | X_OK) != 0) why = "it is not writable";
    if (why.empty()) return true;
    report("cannot write " + options.stillPath + " into folder " + folder + ": " + why);
    return false;
}

// The files of the first tif_dir, and a line (and a failure) for each entry
// that looks like one but is no regular file.
bool listSeries(const TifDirSource& source, std::vector<std::string>& names, RunTally& tally) {
    std::string error;
    if (!listSeriesFiles(source.folder, SeriesOrder::natural, names, error)) {
        report(error);
        return false;
    }
    for (const std::string& why : seriesEntriesLeftOut(source.folder)) {
        report(source.folder + "/" + why + ": left out");
        ++tally.failures;
    }
    if (names.empty()) {
        report("no raster (*.tif) in " + source.folder);
        return false;
    }
    return true;
}

// The times of the whole series (names) by the options' rule, else the
// scene's, and whether the label can show them: a calendar date needs
// calendar times.
bool timesForLabel(const RenderOptions& options, const SeriesTimeRule& rule, const std::vector<std::string>& names,
                   SeriesTimes& times) {
    std::string error;
    if (!timeRuleSet(rule)) {
        report(std::string(labelUsesTime(options.label) ? "--label with {time}" : "a camera path keyed by time") +
               " needs the files' times: give --time-from-name or --time-file, or a time_from_name or time_file "
               "line in the scene");
        return false;
    }
    if (!seriesTimes(rule, names, times, error)) {
        report(error);
        return false;
    }
    if (std::string why = labelTimeMismatch(options.label, times.calendar); !why.empty()) {
        report("--label " + why);
        return false;
    }
    return true;
}

// Everything after the scene is loaded: the series products, then the
// frames or the still. meshResultLines counts the scene's mesh_result lines,
// read or not. Returns false when the run could not start.
bool renderPrepared(ViewerContext& ctx, const RenderOptions& options, int meshResultLines, RunTally& tally) {
    const bool frames = drawsFrames(options);
    const bool series = frames || options.probe || !options.envelopeDir.empty() || options.printRange;
    const bool meshSeries = series && meshSeriesLayer(ctx);
    std::vector<std::string> names;
    if (series && !meshSeries) {
        if (ctx.layers.tifDirs.empty() && meshResultLines > 0) {
            // Their lines said why; the series they were meant to be is missing, not a tif_dir.
            report(std::string(meshResultLines == 1 ? "the scene's mesh_result could not be read"
                                                    : "no mesh_result of the scene could be read") +
                   (frames ? ": no series to render" : ": nothing for --probe, --envelope or --series-range"));
            return false;
        }
        if (frames && ctx.layers.grids.empty()) {
            report("the scene has no grid to draw a series on");
            return false;
        }
        if (ctx.layers.tifDirs.empty()) {
            report(frames ? "the scene has no tif_dir: nothing to render (use --still for the scene itself)"
                        : "the scene has no tif_dir for --probe, --envelope or --series-range");
            return false;
        }
        if (!listSeries(ctx.layers.tifDirs[0], names, tally)) return false;
    }
    // The path file's line was printed as it was read.
    if (frames && !ctx.cameraPath.file.empty() && !followsPath(ctx.cameraPath)) return false;
    std::string outDir;
    if (frames || (options.still && options.stillPath.empty())) {
        outDir = !options.outDir.empty()         ? options.outDir
                 : !ctx.layers.outDirs.empty() ? ctx.layers.outDirs[0]
                                               : std::string();
        if (outDir.empty()) {
            report("no output folder: give --out DIR or an out_dir line in the scene");
            return false;
        }
        if (!readyFolder(outDir, "output folder")) return false;
    }
    // Times given for frames are used by a {time} label or a path keyed by
    // time (a mesh result's path takes the file's own times).
    const bool pathTimes = frames && followsPath(ctx.cameraPath) && ctx.cameraPath.timeKeys;
    if (frames && timeRuleSet(options.time) && !labelUsesTime(options.label) && (meshSeries || !pathTimes) &&
        options.csv.empty() && options.envelopeDir.empty()) {
        report(std::string(options.time.namePattern.empty() ? "--time-file" : "--time-from-name") +
               " has no effect: times show in a --label with {time}, in --csv and in --envelope, and key a "
               "camera path with \"keys time\"");
        return false;
    }
    if (meshSeries) {
        if (!frames) tally.files = meshSeriesLength(ctx);
        tally.failures += meshSeriesProducts(ctx, options);
        if (options.still && interruptSignal() == 0) renderStill(ctx, options, outDir, tally);
        else if (frames && interruptSignal() == 0) renderMeshSeries(ctx, options, outDir, tally);
        return true;
    }
    SeriesTimes times;
    const SeriesTimeRule& rule = timeRuleSet(options.time) ? options.time : ctx.layers.timeRule;
    // Taken only where shown or followed: a scene's time line does not stop a
    // run that shows no time.
    const bool timed = series && ((frames && labelUsesTime(options.label)) || pathTimes ||
                                  (timeRuleSet(rule) && (!options.csv.empty() || !options.envelopeDir.empty())));
    if (timed && !timesForLabel(options, rule, names, times)) return false;
    if (series && !frames) tally.files = static_cast<long long>(names.size());
    if (series) tally.failures += seriesProducts(ctx, options, names, timed ? &times : nullptr);
    if (options.still && interruptSignal() == 0) renderStill(ctx, options, outDir, tally);
    else if (frames && interruptSignal() == 0) renderSeries(ctx, options, names, times, outDir, tally);
    return true;
}

}  // namespace

int renderWithOptions(const RenderOptions& options) {
    const double start = steadySeconds();
    if (!stillFolderReady(options) || !replaceableOutputs(options)) return 1;
    routeMessages(options.verbose);
    const std::optional<std::string> sceneText = readSceneText(options.scene);
    if (!sceneText) {
        report("scene file not found: " + options.scene);
        setMessageSink(nullptr);
        return 1;
    }
    SceneDescription scene = parseSceneLines(numberedSceneLinesOf(*sceneText));
    for (const std::string& line : scene.ignored) report(line);
    int meshResultLines = 0;
    for (const SceneLayerEntry& entry : scene.layers)
        if (const MeshLayer* mesh = std::get_if<MeshLayer>(&entry); mesh && mesh->result) ++meshResultLines;
    takeGivenView(scene, options);
    if (!options.cameraPath.empty()) scene.cameraPathFile = options.cameraPath;
    else if (!scene.cameraPathFile.empty() && drawsFrames(options) &&
             (options.posGiven || options.anglesGiven || options.view != ViewChoice::Scene)) {
        // The options name the view for this run: they win over the scene's
        // path, as over its pos and angles lines.
        report(std::string(options.view != ViewChoice::Scene ? "--view" : options.posGiven ? "--pos" : "--angles") +
               " wins over the scene's camera_path " + scene.cameraPathFile +
               ": the camera stays where the options put it");
        scene.cameraPathFile.clear();
    }
    applyFurnitureOptions(options, scene.furniture);
    if (!drawsFrames(options) && !options.still && !options.printRange) dropUnusedSeriesRamps(scene);
    if (options.rangeGiven && !takeGivenRange(scene, options)) {
        report("--range has no effect: no tif_dir or mesh_result of the scene has \"ramp ... series\"");
        setMessageSink(nullptr);
        return 1;
    }
    std::string error;
    HeadlessGLContext gl = createHeadlessGLContext(error);
    if (!gl) {
        report(error);
        setMessageSink(nullptr);
        return 1;
    }
    ViewerContext ctx;
    ctx.view.windowWidth = options.width;
    ctx.view.windowHeight = options.height;
    if (options.lod > 0) ctx.lod.enabled = true, ctx.lod.maxPixelError = options.lod;
    showOverviewProgress(ctx.lod, options.quiet);
    if (options.lodMemoryBytes > 0) ctx.lod.memoryBytes = options.lodMemoryBytes, ctx.lod.memoryGiven = true;
    ctx.lod.noteFrames = true;  // "lod: T tiles, N triangles" per frame, seen with --verbose
    initGLState(options.width, options.height);
    RunTally tally;
    bool started = false;
    if (!prepareScene(ctx, std::move(scene))) {
        report("a vector file of the scene is no vector data");
    } else {
        ctx.view.lightingProgram = setupShaders();
        ctx.view.rampLightingProgram = setupRampShaders();
        tally.failures += ctx.layers.meshResultsLeftOut;  // each said why as it was loaded
        started = fitGivenView(ctx, options) && renderPrepared(ctx, options, meshResultLines, tally);
    }
    ctx = ViewerContext{};
    gl = HeadlessGLContext{};
    setMessageSink(nullptr);
    if (const int signal = interruptSignal()) {
        removeLiveTemporaries();
        report(std::string("interrupted by ") + signalName(signal) + " after " + tallyText(tally, options) +
               ": the images written are kept, temporary files removed");
        return 128 + signal;
    }
    if (!started) return 1;
    if (!options.quiet) {
        char line[160];
        std::snprintf(line, sizeof line, ", %.1f s, %d failure%s", steadySeconds() - start, tally.failures,
                      tally.failures == 1 ? "" : "s");
        report(tallyText(tally, options) + line);
    }
    return tally.failures == 0 ? 0 : 1;
}

#include "app/series_render.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/batch_shots.h"
#include "app/layer_styles.h"
#include "app/navigation.h"
#include "app/series_grid.h"
#include "app/series_products.h"
#include "app/probe.h"
#include "app/progress.h"
#include "app/scene_preparation.h"
#include "geometry/grid_geometry.h"
#include "geometry/text_raster.h"
#include "model/scene_setup.h"
#include "output/envelope_writer.h"
#include "output/hydrograph_writer.h"
#include "output/image_capture.h"
#include "output/screenshot.h"
#include "output/video_encoder.h"
#include "readers/envelope.h"
#include "readers/grid_accumulation.h"
#include "readers/raster_reader.h"
#include "readers/series_listing.h"
#include "render/egl_context.h"
#include "render/gl_setup.h"
#include "render/layer_upload.h"
#include "scene/scene_lines.h"

namespace {

void fail(const std::string& message) {
    std::fprintf(stderr, "vemo-render: %s\n", message.c_str());
    std::fflush(stderr);
}

bool writableFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

// One series file prepared off the GL thread (app/series_preparation.h).
struct PreparedFile {
    std::string name;
    std::string path;
    PreparedSeries series;
};

// What every file's preparation shares: the request of the first, its path
// aside, and the source it is installed with.
struct SeriesJob {
    TifDirSource source;
    SeriesRequest request;
};

PreparedFile prepareFile(const SeriesJob& job, const std::string& name) {
    PreparedFile file;
    file.name = name;
    file.path = job.source.folder + "/" + name;
    SeriesRequest request = job.request;
    request.path = file.path;
    file.series = prepareSeriesFile(request);
    return file;
}

// The frame's label: white text on a dark box in the upper-left corner.
void drawLabel(CapturedImage& image, const Font& font, const std::string& text, int factor) {
    const int pixelSize = 16 * factor, margin = 6 * factor;
    const TextMask mask = rasterText(font, text, pixelSize);
    const int boxWidth = std::min(image.width, mask.width + 2 * margin);
    const int boxHeight = std::min(image.height, mask.height + 2 * margin);
    for (int y = 0; y < boxHeight; ++y) {
        uint8_t* row = image.rgb.data() + static_cast<size_t>(y) * image.width * 3;
        for (int x = 0; x < boxWidth * 3; ++x) row[x] = static_cast<uint8_t>(row[x] / 4);
    }
    for (int y = 0; y < mask.height && y + margin < image.height; ++y) {
        uint8_t* row = image.rgb.data() + static_cast<size_t>(y + margin) * image.width * 3;
        for (int x = 0; x < mask.width && x + margin < image.width; ++x) {
            const int a = mask.coverage[static_cast<size_t>(y) * mask.width + x];
            uint8_t* p = row + 3 * (x + margin);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * (255 - a) + 255 * a) / 255);
        }
    }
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
        bool ok = writeCapturedPng(path, *image, ExistingImage::Replace, stderr);
        if (sink.videoOpen && !sink.videoFailed) {
            std::string error;
            if (!addVideoFrame(sink.video, image->rgb.data(), error)) {
                fail("video " + sink.video.path + ": " + error);
                sink.videoFailed = true;
                ok = false;
            }
        }
        return ok;
    });
}


int renderStill(ViewerContext& ctx, const RenderOptions& options, const std::string& outDir) {
    int counter = 0;
    const std::string path = nextScreenshotPath(outDir, counter);
    CapturedImage image;
    std::string error;
    if (!captureImage(ctx, options.factor, CaptureMethod::automatic, image, error)) {
        fail("could not write image " + path + ": " + error);
        return 1;
    }
    if (!writeCapturedPng(path, image, ExistingImage::Keep, stderr)) return 1;
    if (!options.quiet) std::fprintf(stderr, "%s\n", path.c_str());
    return 0;
}

// --probe, --csv and --envelope: what the series holds at a point and over
// every cell, over the whole series (not only this process's part).
int seriesProducts(const ViewerContext& ctx, const RenderOptions& options) {
    if (!options.probe && options.envelopeDir.empty()) return 0;
    if (ctx.layers.tifDirs.empty()) {
        fail("the scene has no tif_dir for --probe or --envelope");
        return 1;
    }
    const TifDirSource& source = ctx.layers.tifDirs[0];
    std::vector<std::string> names;
    std::string error;
    if (!listSeriesFiles(source.folder, SeriesOrder::natural, names, error)) {
        fail(error);
        return 1;
    }
    int failures = 0;
    if (options.probe) {
        std::printf("%s\n", probeLine(ctx, options.probeX, options.probeY).c_str());
        if (!options.csv.empty() &&
            !writeHydrographCsv(seriesHydrograph(ctx, names, options.probeX, options.probeY), options.csv, error)) {
            fail(error);
            ++failures;
        }
    }
    if (!options.envelopeDir.empty()) {
        EnvelopeResult envelope;
        if (!seriesEnvelope(ctx, names, envelope, error, stderr) ||
            !writeEnvelope(envelope, options.envelopeDir, error)) {
            fail(error);
            ++failures;
        }
    }
    return failures;
}

int renderSeries(ViewerContext& ctx, const RenderOptions& options, const std::string& outDir) {
    SceneLayers& layers = ctx.layers;
    if (layers.grids.empty()) {
        fail("the scene has no grid to draw a series on");
        return 1;
    }
    if (layers.tifDirs.empty()) {
        fail("the scene has no tif_dir: nothing to render (use --still for the scene itself)");
        return 1;
    }
    const TifDirSource& source = layers.tifDirs[0];
    std::vector<std::string> names;
    std::string error;
    if (!listSeriesFiles(source.folder, SeriesOrder::natural, names, error)) {
        fail(error);
        return 1;
    }
    if (names.empty()) {
        fail("no raster (*.tif) in " + source.folder);
        return 1;
    }
    // Names whose images would replace one another: the later are left out.
    const std::vector<TifName> listed = keptTifNames(names);
    const std::vector<TifName> files = withoutNameClashes(listed, source.folder, stderr);
    int failures = static_cast<int>(listed.size() - files.size());
    const SeriesRange part = partOfSeries(static_cast<long long>(files.size()), options.partIndex,
                                          options.partCount);

    // Every file is shown as the viewer shows a series file (app/series_grid.h):
    // in the last grid's place, or as a layer of its own over a scene whose
    // only grid is the terrain; --mode is the series' start mode.
    SeriesJob job;
    job.source = source;
    if (options.gridMode >= 0) job.source.style.startMode = options.gridMode;
    if (part.begin < part.end)
        job.request = seriesRequest(ctx, SeriesPlace::seriesLayer, job.source,
                                    source.folder + "/" + files[part.begin].listed);

    std::optional<Font> font;
    if (options.label != FrameLabel::None) {
        font = openFirstFont(defaultFontCandidates(), error);
        if (!font) {
            fail(error);
            return 1;
        }
    }

    ImageSink sink;
    const int imageWidth = options.width * options.factor, imageHeight = options.height * options.factor;
    if (!options.video.empty()) {
        if (!openVideo(sink.video, options.video, imageWidth, imageHeight, options.fps, error)) {
            fail("video " + options.video + ": " + error);
            return 1;
        }
        sink.videoOpen = true;
    }

    Progress progress = startProgress(stderr, static_cast<int>(part.end - part.begin), options.quiet);
    std::future<PreparedFile> next;
    if (part.begin < part.end)
        next = std::async(std::launch::async, prepareFile, std::cref(job), files[part.begin].listed);
    for (long long i = part.begin; i < part.end; ++i) {
        PreparedFile file = next.get();
        if (i + 1 < part.end)
            next = std::async(std::launch::async, prepareFile, std::cref(job), files[i + 1].listed);
        progressStep(progress, file.name);
        if (!file.series.readable) {
            fail("could not read " + file.path);
            ++failures;
            continue;
        }
        installSeriesGrid(ctx, SeriesPlace::seriesLayer, job.source, file.path, file.series);

        auto image = std::make_shared<CapturedImage>();
        if (!captureImage(ctx, options.factor, CaptureMethod::automatic, *image, error)) {
            fail("could not draw " + file.name + ": " + error);
            ++failures;
            continue;
        }
        if (font) drawLabel(*image, *font, frameLabelText(options.label, file.name, i + 1), options.factor);
        submitImage(sink, image, outDir + "/shot_" + files[i].kept + ".png");
    }
    sink.settle();
    finishProgress(progress);
    failures += sink.failures;
    if (sink.videoOpen) {
        if (sink.videoFailed || !finishVideo(sink.video, error)) {
            if (!sink.videoFailed) fail("video " + options.video + ": " + error);
            abandonVideo(sink.video);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int renderWithOptions(const RenderOptions& options) {
    const std::optional<std::string> sceneText = readSceneText(options.scene);
    if (!sceneText) {
        fail("scene file not found: " + options.scene);
        return 1;
    }
    HeadlessGLContext gl;
    std::string error;
    if (!createHeadlessGLContext(gl, error)) {
        fail(error);
        return 1;
    }
    ViewerContext ctx;
    ctx.view.windowWidth = options.width;
    ctx.view.windowHeight = options.height;
    initGLState(options.width, options.height);
    int status = 1;
    const SceneDescription scene = parseSceneLines(numberedSceneLinesOf(*sceneText));
    if (!prepareScene(ctx, scene)) {
        fail("a vector file of the scene is no vector data");
    } else {
        ctx.view.lightingProgram = setupShaders();
        ctx.view.rampLightingProgram = setupRampShaders();
        const std::string outDir = !options.outDir.empty()         ? options.outDir
                                   : !ctx.layers.outDirs.empty() ? ctx.layers.outDirs[0]
                                                                 : std::string();
        if (outDir.empty())
            fail("no output folder: give --out DIR or an out_dir line in the scene");
        else if (!writableFolder(outDir))
            fail("output folder " + outDir + " is missing or not writable");
        else {
            const int products = seriesProducts(ctx, options);
            status = options.still ? renderStill(ctx, options, outDir) : renderSeries(ctx, options, outDir);
            if (products > 0) status = 1;
        }
    }
    ctx = ViewerContext{};
    destroyHeadlessGLContext(gl);
    return status;
}

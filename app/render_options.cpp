#include "app/render_options.h"

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "model/numbers.h"
#include "model/lod_settings.h"
#include "model/view_angles.h"

namespace {

// A whole decimal number, nothing around it: "12" yes; " 12", "+12", "12x",
// "1e3" no.
bool parseInt(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

bool parseNumber(const std::string& text, double& value) {
    const std::optional<double> read = finiteWord(text);
    if (read) value = *read;
    return read.has_value();
}

// "A,B" into two finite numbers.
bool parsePair(const std::string& text, double& a, double& b) {
    const size_t comma = text.find(',');
    return comma != std::string::npos && parseNumber(text.substr(0, comma), a) &&
           parseNumber(text.substr(comma + 1), b);
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// What an option acts on; given where that is not made, it has no effect and
// is refused.
enum class Effect {
    Always,
    Images,   // the frames or the still
    Frames,   // the series' frames only
    Video,    // the video only
    Probe,    // the --probe point only
    Product,  // only beside a series product (--frames)
    Times,    // the files' times: a {time} label, --csv, --envelope
};

// One option: its name, its value's placeholder (none for a switch), its help
// ("\n" continues it on the next line), what it acts on, and how its value is
// taken: "" or the reason the value is refused.
struct OptionSpec {
    const char* name;
    const char* value;
    const char* help;
    Effect effect;
    std::string (*apply)(const std::string& value, RenderOptions& o);
    // The value may be left out ("--lod" alone): a following word is taken
    // only when the option accepts it, else it is the scene.
    const char* valueWhenOmitted = nullptr;
};

const OptionSpec optionTable[] = {
    {"--out", "DIR", "folder for the images (default: the scene's out_dir;\ncreated when its parent exists)",
     Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (v.empty()) return "needs a folder";
         o.outDir = v;
         return "";
     }},
    {"--size", "WxH", "size of the view in pixels (default 1000x1000)", Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         const size_t x = v.find('x');
         long long w = 0, h = 0;
         if (x == std::string::npos || !parseInt(v.substr(0, x), 1, 16384, w) ||
             !parseInt(v.substr(x + 1), 1, 16384, h))
             return "is not WxH with W and H from 1 to 16384 (e.g. 1000x1000)";
         o.width = static_cast<int>(w);
         o.height = static_cast<int>(h);
         return "";
     }},
    {"--factor", "K", "images are K times the view size, 1..16 (default 1;\n4 with --still)", Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         long long k = 0;
         if (!parseInt(v, 1, 16, k)) return "is not a whole number from 1 to 16";
         o.factor = static_cast<int>(k);
         return "";
     }},
    {"--still", "[FILE]",
     "one image of the scene as it is, no series; FILE (.png)\nnames it, else it is named like key m's screenshots",
     Effect::Always,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (!v.empty() && !endsWith(lowerCase(v), ".png")) return "is not a file name ending in .png";
         o.still = true;
         o.stillPath = v;
         return "";
     },
     ""},
    {"--view", "fit[=wet]",
     "place the camera so that the grids (fit) or the cells of\nthe series ever above its threshold (fit=wet) fill\n"
     "the frame, at the --angles (else the scene's, else 0,-45)",
     Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (v == "fit") o.view = ViewChoice::Fit;
         else if (v == "fit=wet") o.view = ViewChoice::FitWet;
         else return "is not fit or fit=wet";
         return "";
     }},
    {"--pos", "X,Y,Z", "camera position as the scene's \"pos X Y Z\" (z = 0: on\nthe highest point); wins over it",
     Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         const size_t comma = v.find(',');
         if (comma == std::string::npos || !parseNumber(v.substr(0, comma), o.posX) ||
             !parsePair(v.substr(comma + 1), o.posY, o.posZ))
             return "is not X,Y,Z in map coordinates (e.g. 512.5,256,80)";
         o.posGiven = true;
         return "";
     }},
    {"--angles", "H,P", "view direction as the scene's \"angles H P\" (degrees,\npitch -90..90); wins over it", Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (!parsePair(v, o.heading, o.pitch)) return "is not H,P in degrees (e.g. 30,-20)";
         o.heading = std::fmod(o.heading, 360.0);
         o.pitch = std::fmod(o.pitch, 360.0);
         if (upsideDownPitch(o.pitch)) return "has a pitch outside -90..90, which turns the view upside down";
         o.anglesGiven = true;
         return "";
     }},
    {"--frames", nullptr,
     "draw the frames too beside --probe, --csv, --envelope\nor --series-range (which alone draw none)",
     Effect::Product,
     [](const std::string&, RenderOptions& o) -> std::string {
         o.frames = true;
         return "";
     }},
    {"--mode", "grid=N",
     "display mode of the series grid, 0..6: nothing, points,\nrow lines, column lines, both line sets, lit\n"
     "triangles, lit quads",
     Effect::Frames,
     [](const std::string& v, RenderOptions& o) -> std::string {
         long long n = 0;
         if (v.compare(0, 5, "grid=") != 0 || !parseInt(v.substr(5), 0, 6, n))
             return "is not grid=N with N from 0 to 6";
         o.gridMode = static_cast<int>(n);
         return "";
     }},
    {"--video", "FILE", "also a video of the series: .mp4 (H.264) or .mkv\n(lossless FFV1)", Effect::Frames,
     [](const std::string& v, RenderOptions& o) -> std::string {
         const std::string suffix = lowerCase(v);
         if (!endsWith(suffix, ".mp4") && !endsWith(suffix, ".mkv"))
             return "must end in .mp4 (H.264) or .mkv (lossless FFV1)";
         o.video = v;
         return "";
     }},
    {"--fps", "N", "video frames per second, 1..1000 (default 10)", Effect::Video,
     [](const std::string& v, RenderOptions& o) -> std::string {
         long long n = 0;
         if (!parseInt(v, 1, 1000, n)) return "is not a whole number from 1 to 1000";
         o.fps = static_cast<int>(n);
         return "";
     }},
    {"--part", "I/N", "render only part I of N equal, consecutive parts of the\nseries (for several processes)",
     Effect::Frames,
     [](const std::string& v, RenderOptions& o) -> std::string {
         const size_t slash = v.find('/');
         long long i = 0, n = 0;
         if (slash == std::string::npos || !parseInt(v.substr(0, slash), 1, 1000000, i) ||
             !parseInt(v.substr(slash + 1), 1, 1000000, n) || i > n)
             return "is not I/N with 1 <= I <= N (e.g. 2/4)";
         o.partIndex = static_cast<int>(i);
         o.partCount = static_cast<int>(n);
         return "";
     }},
    {"--label", "TEMPLATE",
     "label on every frame: none (default), name, number\n(the number in the file name, else the step), or a\n"
     "template of text and {name}, {n}, {step}, {time},\n{time:FORMAT} (e.g. '{time:%d %H:%M}')",
     Effect::Frames,
     [](const std::string& v, RenderOptions& o) -> std::string {
         std::string error;
         if (v == "none") o.label = LabelTemplate{};
         else if (v == "name" || v == "number" || v == "time")
             parseLabelTemplate(v == "name" ? "{name}" : v == "number" ? "{n}" : "{time}", o.label, error);
         else if (!parseLabelTemplate(v, o.label, error))
             return v.find_first_of("{}") == std::string::npos ? "is not none, name, number or a template with "
                                                                 "{name}, {n}, {step} or {time}"
                                                               : "is no label template: " + error;
         return "";
     }},
    // The files' times, for {time} labels, the hydrograph and the envelope.
    {"--time-from-name", "REGEX",
     "the time of a file is the number the first group of\nREGEX matches in its name (e.g. 'Time_(\\d+)')",
     Effect::Times,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (v.empty()) return "needs a regular expression";
         try {
             std::regex check(v, std::regex::ECMAScript);
         } catch (const std::regex_error& e) {
             return std::string("is no regular expression: ") + e.what();
         }
         o.time.namePattern = v;
         return "";
     }},
    {"--time-unit", "s|min|h|d", "unit of that number (default s)", Effect::Times,
     [](const std::string& v, RenderOptions& o) -> std::string {
         const struct {
             const char* name;
             double seconds;
         } units[] = {{"s", 1}, {"min", 60}, {"h", 3600}, {"d", 86400}};
         for (const auto& unit : units)
             if (v == unit.name) {
                 o.time.unitSeconds = unit.seconds;
                 o.timeUnitGiven = true;
                 return "";
             }
         return "is not s, min, h or d";
     }},
    {"--time-start", "ISO",
     "the date of time 0 in UTC (e.g. 2026-03-01T00:00);\nwithout it times are durations from 0", Effect::Times,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (!parseIsoTime(v, o.time.startEpoch)) return "is no ISO 8601 time (e.g. 2026-03-01T00:00)";
         o.time.startGiven = true;
         return "";
     }},
    {"--time-file", "FILE", "lines of a file name and its ISO 8601 time or\nseconds ('#' comments)", Effect::Times,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (v.empty()) return "needs a file name";
         o.time.timeFile = v;
         return "";
     }},
    {"--range", "MIN,MAX",
     "the range \"ramp ... series\" colours by, in place of\nreading the whole series for it (see --series-range)",
     Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (!parsePair(v, o.rangeMin, o.rangeMax) || !(o.rangeMin < o.rangeMax))
             return "is not MIN,MAX with MIN below MAX (e.g. 0,2.5)";
         o.rangeGiven = true;
         return "";
     }},
    {"--series-range", nullptr, "print the range \"ramp ... series\" colours by, as\nMIN,MAX for --range",
     Effect::Always,
     [](const std::string&, RenderOptions& o) -> std::string {
         o.printRange = true;
         return "";
     }},
    {"--lod", "[ERR]",
     "level of detail: grids drawn whole as tiles whose heights\nare off by at most ERR pixels (default 1); wins over\n"
     "the scene's lod line",
     Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         double given = 0;
         if (!parseNumber(v, given) || !(given > 0)) return "is not a positive number of pixels";
         o.lod = given;
         return "";
     },
     "1"},
    {"--lod-memory", "MB",
     "memory for everything lod terrain holds (tiles, their\ngeometry), in megabytes (default 1024); wins over the\n"
     "scene's lod_memory line",
     Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         double given = 0;
         if (!parseNumber(v, given) || lodMemoryBytesOf(given) == 0) return "is not a positive number of megabytes";
         o.lodMemoryBytes = lodMemoryBytesOf(given);
         return "";
     }},
    {"--camera-path", "FILE",
     "the camera follows the keyframes of FILE while the\nseries plays (wins over the scene's camera_path)",
     Effect::Frames,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (v.empty()) return "needs a file";
         o.cameraPath = v;
         return "";
     }},
    {"--frames-per-step", "K",
     "K frames per series file, 1..1000 (default 1): slow\nmotion along a camera path; images frame_N.png",
     Effect::Frames,
     [](const std::string& v, RenderOptions& o) -> std::string {
         long long k = 0;
         if (!parseInt(v, 1, 1000, k)) return "is not a whole number from 1 to 1000";
         o.framesPerStep = static_cast<int>(k);
         return "";
     }},
    {"--scalebar", nullptr, "a scale bar with a round length, measured at the view's\ncentre (as the scene's scalebar line)",
     Effect::Images,
     [](const std::string&, RenderOptions& o) -> std::string {
         o.scaleBar = true;
         return "";
     }},
    {"--north", nullptr, "a north arrow turned with the heading (as the scene's\nnorth line)", Effect::Images,
     [](const std::string&, RenderOptions& o) -> std::string {
         o.northArrow = true;
         return "";
     }},
    {"--legend", "CORNER",
     "the legends' corner: top-left, top-right, bottom-left or\nbottom-right; a second ramp-coloured layer gets its own\n"
     "legend (as the scene's legend line)",
     Effect::Images,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (!mapCornerOf(v, o.legendCorner)) return "is not top-left, top-right, bottom-left or bottom-right";
         o.legendGiven = true;
         return "";
     }},
    {"--probe", "X,Y", "report each file's value at map point X,Y", Effect::Always,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (!parsePair(v, o.probeX, o.probeY)) return "is not X,Y in map coordinates (e.g. 512.5,256)";
         o.probe = true;
         return "";
     }},
    {"--csv", "FILE", "write the --probe values to FILE as CSV", Effect::Probe,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (v.empty()) return "needs a file name";
         o.csv = v;
         return "";
     }},
    {"--envelope", "DIR", "write the envelope of the series into DIR (created\nwhen its parent exists)", Effect::Always,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (v.empty()) return "needs a folder";
         o.envelopeDir = v;
         return "";
     }},
    {"--envelope-cell", "SIZE",
     "with --envelope of mesh results: also as GeoTIFFs of\nsquare cells of SIZE map units", Effect::Always,
     [](const std::string& v, RenderOptions& o) -> std::string {
         if (!parseNumber(v, o.envelopeCell) || !(o.envelopeCell > 0)) return "is not a positive cell size";
         return "";
     }},
    {"--quiet", nullptr, "errors only: no progress, no summary", Effect::Always,
     [](const std::string&, RenderOptions& o) -> std::string {
         o.quiet = true;
         return "";
     }},
    {"--verbose", nullptr, "also what reading the files reports (raster paths,\nsizes) on standard error",
     Effect::Always,
     [](const std::string&, RenderOptions& o) -> std::string {
         o.verbose = true;
         return "";
     }},
    {"--help", nullptr, "this text", Effect::Always,
     [](const std::string&, RenderOptions& o) -> std::string {
         o.help = true;
         return "";
     }},
    {"--version", nullptr, "the program's version", Effect::Always,
     [](const std::string&, RenderOptions& o) -> std::string {
         o.version = true;
         return "";
     }},
};

const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& spec : optionTable)
        if (name == spec.name) return &spec;
    return nullptr;
}

bool seriesProduct(const RenderOptions& o) {
    return o.probe || !o.envelopeDir.empty() || o.printRange;
}

// "" when the option acts on something this run makes, else why not.
std::string uselessBecause(const OptionSpec& spec, const RenderOptions& o) {
    const std::string name = spec.name;
    switch (spec.effect) {
        case Effect::Always: return "";
        case Effect::Images:
            if (o.still || drawsFrames(o)) return "";
            break;
        case Effect::Frames:
            if (o.still) return name + " has no effect with --still, which draws one image and no series";
            if (drawsFrames(o)) return "";
            break;
        case Effect::Video:
            return o.video.empty() ? name + " sets the video's frame rate: give --video too" : "";
        case Effect::Probe:
            return o.probe ? "" : name + " writes the values of --probe: give --probe X,Y too";
        case Effect::Product:
            if (o.still) return name + " has no effect with --still, which draws one image and no series";
            return seriesProduct(o) ? ""
                                    : name + " has no effect: without --probe, --envelope or --series-range "
                                             "the frames are drawn anyway";
        case Effect::Times:
            // Frames may follow a camera path keyed by time, which the scene
            // may name: checked once the scene is read.
            if (drawsFrames(o) || !o.csv.empty() || !o.envelopeDir.empty()) return "";
            return name + " has no effect: times show in a --label with {time}, in --csv and in --envelope";
    }
    return name + " has no effect: --probe, --csv, --envelope and --series-range alone draw no image (add --frames)";
}

// "" when the time options fit together and with the label, else why not.
std::string timeIncoherence(const RenderOptions& o) {
    const SeriesTimeRule& rule = o.time;
    if (!rule.namePattern.empty() && !rule.timeFile.empty())
        return "--time-from-name and --time-file exclude each other";
    if (o.timeUnitGiven && rule.namePattern.empty())
        return "--time-unit is the unit of the number --time-from-name finds: give --time-from-name too";
    if (rule.startGiven && !timeRuleSet(rule)) return "--time-start needs --time-from-name or --time-file";
    // Names give durations unless a start makes them dates; a time file may hold either.
    if (!rule.namePattern.empty())
        if (std::string why = labelTimeMismatch(o.label, rule.startGiven); !why.empty()) return "--label " + why;
    return "";
}

// "" when the options given make sense together, else the first reason not.
std::string incoherence(const RenderOptions& options, const std::vector<const OptionSpec*>& given) {
    if (options.quiet && options.verbose) return "--quiet and --verbose exclude each other";
    if (options.envelopeCell > 0 && options.envelopeDir.empty())
        return "--envelope-cell rasterises the envelope: give --envelope DIR too";
    if (options.rangeGiven && options.printRange)
        return "--series-range reads the range that --range would give: use one of them";
    if (options.posGiven && options.view != ViewChoice::Scene)
        return "--pos and --view both place the camera: use one of them";
    if (!options.cameraPath.empty() && (options.posGiven || options.anglesGiven || options.view != ViewChoice::Scene))
        return std::string("--camera-path and ") +
               (options.view != ViewChoice::Scene ? "--view" : options.posGiven ? "--pos" : "--angles") +
               " both place the camera: use one of them";
    if (!options.stillPath.empty() && !options.outDir.empty())
        return "--out has no effect with --still FILE, which names the image itself";
    if (options.view != ViewChoice::Scene && options.anglesGiven &&
        std::fabs(std::cos(options.pitch * 3.14159265358979323846 / 180)) < 1e-9 &&
        std::sin(options.pitch * 3.14159265358979323846 / 180) > 0)
        return "--view fit needs a pitch from -90 up to below 90: a view straight up sees the data from below";
    for (const OptionSpec* spec : given)
        if (std::string why = uselessBecause(*spec, options); !why.empty()) return why;
    return timeIncoherence(options);
}

}  // namespace

bool drawsFrames(const RenderOptions& options) {
    return !options.still && (options.frames || !seriesProduct(options));
}

void applyFurnitureOptions(const RenderOptions& options, MapFurniture& furniture) {
    furniture.scaleBar = furniture.scaleBar || options.scaleBar;
    furniture.northArrow = furniture.northArrow || options.northArrow;
    if (options.legendGiven) {
        furniture.legendGiven = true;
        furniture.legendCorner = options.legendCorner;
    }
}

std::vector<std::string> renderOptionNames() {
    std::vector<std::string> names;
    for (const OptionSpec& spec : optionTable) names.push_back(spec.name);
    return names;
}

bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error) {
    options = RenderOptions{};
    options.factor = 0;  // not given: 1, or 4 with --still
    bool optionsEnded = false;
    std::string scene;
    int scenes = 0;
    std::vector<const OptionSpec*> given;
    // The word after an option whose value may be left out, when the option
    // refused it: a second "scene file" is then most likely that value.
    int refusedAt = 0;
    std::string refusal;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (++scenes == 2) {
                if (refusedAt > 0)
                    error = refusal + " (so taken as a scene file, beside '" +
                            (refusedAt == i ? scene : argument) + "')";
                else
                    error = "more than one scene file: '" + scene + "' and '" + argument + "'";
                return false;
            }
            scene = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionSpec* spec = findOption(name);
        if (!spec) {
            error = "unknown option " + name + " (see --help)";
            return false;
        }
        std::string value;
        if (!spec->value) {
            if (equals != std::string::npos) {
                error = name + " takes no value";
                return false;
            }
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (spec->valueWhenOmitted) {
            value = spec->valueWhenOmitted;
            RenderOptions trial = options;
            if (i + 1 < argc && argv[i + 1]) {
                const std::string next = argv[i + 1];
                const std::string why = spec->apply(next, trial);
                if (why.empty()) value = argv[++i];
                else if (!optionsEnded && !next.empty() && next[0] != '-')
                    refusedAt = i + 1, refusal = name + ": '" + next + "' " + why;
            }
        } else if (i + 1 < argc && argv[i + 1]) {
            value = argv[++i];
        } else {
            error = name + " needs a value";
            return false;
        }
        const std::string reason = spec->apply(value, options);
        if (!reason.empty()) {
            error = reason.rfind("needs ", 0) == 0 ? name + " " + reason : name + ": '" + value + "' " + reason;
            return false;
        }
        if (std::find(given.begin(), given.end(), spec) == given.end()) given.push_back(spec);
    }
    if (options.factor == 0) options.factor = options.still ? 4 : 1;
    if (options.help || options.version) return true;
    if (scenes == 0) {
        error = "no scene file given (see --help)";
        return false;
    }
    options.scene = scene;
    error = incoherence(options, given);
    return error.empty();
}

std::string renderUsage() {
    std::string text =
        "usage: vemo-render [options] SCENE\n"
        "\n"
        "Renders the result series of a scene file (its first tif_dir) without a\n"
        "display: one PNG per result raster, optionally a video. The series is\n"
        "every file of the folder whose name ends in \"tif\" (any case), in natural\n"
        "order of the file names: depth_2 before depth_10, case ignored.\n"
        "--probe, --csv, --envelope and --series-range read the series and draw\n"
        "nothing unless --frames (or --still) is given too.\n"
        "\n"
        "options:\n";
    const size_t column = 21;
    for (const OptionSpec& spec : optionTable) {
        std::string head = std::string("  ") + spec.name + (spec.value ? std::string(" ") + spec.value : "");
        head.resize(std::max(column, head.size() + 1), ' ');
        text += head;
        for (const char* c = spec.help; *c; ++c)
            text += *c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, *c);
        text += "\n";
    }
    text +=
        "\n"
        "Progress and a closing summary go to standard error: a bar on a terminal,\n"
        "one line per file otherwise. Errors go to standard error, one line each;\n"
        "the exit status is non-zero on any failure (128 + the signal's number\n"
        "when interrupted).\n";
    return text;
}

std::string renderVersion() {
    return "vemo-render 0.1.0";
}

SeriesRange partOfSeries(long long total, int index, int count) {
    if (total < 0 || count < 1 || index < 1 || index > count) return {};
    // total * index can pass 64 bits only for absurd totals; stay exact anyway.
    auto boundary = [&](int i) {
        return static_cast<long long>(static_cast<__int128>(total) * i / count);
    };
    return {boundary(index - 1), boundary(index)};
}


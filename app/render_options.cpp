#include "app/render_options.h"

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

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

bool parseCoordinate(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Applies one option with its value; "" or the error.
std::string applyValue(const std::string& name, const std::string& value, RenderOptions& o,
                       bool& factorGiven) {
    const std::string bad = name + ": '" + value + "' ";
    long long n = 0, m = 0;
    if (name == "--out") {
        if (value.empty()) return "--out needs a folder";
        o.outDir = value;
    } else if (name == "--size") {
        size_t x = value.find('x');
        if (x == std::string::npos || !parseInt(value.substr(0, x), 1, 16384, n) ||
            !parseInt(value.substr(x + 1), 1, 16384, m))
            return bad + "is not WxH with W and H from 1 to 16384 (e.g. 1000x1000)";
        o.width = static_cast<int>(n);
        o.height = static_cast<int>(m);
    } else if (name == "--factor") {
        if (!parseInt(value, 1, 16, n)) return bad + "is not a whole number from 1 to 16";
        o.factor = static_cast<int>(n);
        factorGiven = true;
    } else if (name == "--mode") {
        if (value.compare(0, 5, "grid=") != 0 || !parseInt(value.substr(5), 0, 6, n))
            return bad + "is not grid=N with N from 0 to 6";
        o.gridMode = static_cast<int>(n);
    } else if (name == "--video") {
        const std::string suffix = lower(value);
        if (!endsWith(suffix, ".mp4") && !endsWith(suffix, ".mkv"))
            return bad + "must end in .mp4 (H.264) or .mkv (lossless FFV1)";
        o.video = value;
    } else if (name == "--fps") {
        if (!parseInt(value, 1, 1000, n)) return bad + "is not a whole number from 1 to 1000";
        o.fps = static_cast<int>(n);
    } else if (name == "--part") {
        size_t slash = value.find('/');
        if (slash == std::string::npos || !parseInt(value.substr(0, slash), 1, 1000000, n) ||
            !parseInt(value.substr(slash + 1), 1, 1000000, m) || n > m)
            return bad + "is not I/N with 1 <= I <= N (e.g. 2/4)";
        o.partIndex = static_cast<int>(n);
        o.partCount = static_cast<int>(m);
    } else if (name == "--label") {
        if (value == "none") o.label = FrameLabel::None;
        else if (value == "name") o.label = FrameLabel::Name;
        else if (value == "number") o.label = FrameLabel::Number;
        else return bad + "is not none, name or number";
    } else if (name == "--probe") {
        size_t comma = value.find(',');
        if (comma == std::string::npos || !parseCoordinate(value.substr(0, comma), o.probeX) ||
            !parseCoordinate(value.substr(comma + 1), o.probeY))
            return bad + "is not X,Y in map coordinates (e.g. 512.5,256)";
        o.probe = true;
    } else if (name == "--csv") {
        if (value.empty()) return "--csv needs a file name";
        o.csv = value;
    } else if (name == "--envelope") {
        if (value.empty()) return "--envelope needs a folder";
        o.envelopeDir = value;
    }
    return "";
}

bool takesValue(const std::string& name) {
    for (const char* known : {"--out", "--size", "--factor", "--mode", "--video", "--fps", "--part",
                              "--label", "--probe", "--csv", "--envelope"})
        if (name == known) return true;
    return false;
}

}  // namespace

bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error) {
    options = RenderOptions{};
    bool factorGiven = false, optionsEnded = false;
    std::string scene;
    int scenes = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (++scenes == 2) {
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
        if (name == "--help" || name == "--version" || name == "--still" || name == "--quiet") {
            if (equals != std::string::npos) {
                error = name + " takes no value";
                return false;
            }
            (name == "--help" ? options.help : name == "--version" ? options.version
                               : name == "--still" ? options.still : options.quiet) = true;
            continue;
        }
        if (name == "--lod") {
            // The error is optional: a following word that is no positive number is the scene.
            std::string value = equals != std::string::npos ? argument.substr(equals + 1) : "1";
            double given = 0;
            if (equals == std::string::npos && i + 1 < argc && argv[i + 1] && parseCoordinate(argv[i + 1], given) &&
                given > 0)
                value = argv[++i];
            if (!parseCoordinate(value, given) || !(given > 0)) {
                error = "--lod: '" + value + "' is not a positive number of pixels";
                return false;
            }
            options.lod = given;
            continue;
        }
        if (!takesValue(name)) {
            error = "unknown option " + name + " (see --help)";
            return false;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc && argv[i + 1]) {
            value = argv[++i];
        } else {
            error = name + " needs a value";
            return false;
        }
        error = applyValue(name, value, options, factorGiven);
        if (!error.empty()) return false;
    }
    if (options.help || options.version) return true;
    if (scenes == 0) {
        error = "no scene file given (see --help)";
        return false;
    }
    options.scene = scene;
    if (options.still && !factorGiven) options.factor = 4;
    if (options.still && !options.video.empty()) {
        error = "--still makes one image: it cannot be combined with --video";
        return false;
    }
    if (!options.csv.empty() && !options.probe) {
        error = "--csv writes the values of --probe: give --probe X,Y too";
        return false;
    }
    return true;
}

std::string renderUsage() {
    return "usage: vemo-render [options] SCENE\n"
           "\n"
           "Renders the result series of a scene file (its first tif_dir) without a\n"
           "display: one PNG per result raster, optionally a video. The series is\n"
           "every file of the folder whose name ends in \"tif\" (any case), in natural\n"
           "order of the file names: depth_2 before depth_10, case ignored.\n"
           "\n"
           "options:\n"
           "  --out DIR          folder for the images (default: the scene's out_dir)\n"
           "  --size WxH         size of the view in pixels (default 1000x1000)\n"
           "  --factor K         images are K times the view size, 1..16 (default 1;\n"
           "                     4 with --still)\n"
           "  --still            one image of the scene as it is, no series\n"
           "  --mode grid=N      display mode of the series grid, 0..6: nothing, points,\n"
           "                     row lines, column lines, both line sets, lit\n"
           "                     triangles, lit quads\n"
           "  --video FILE       also a video of the series: .mp4 (H.264) or .mkv\n"
           "                     (lossless FFV1)\n"
           "  --fps N            video frames per second, 1..1000 (default 10)\n"
           "  --part I/N         render only part I of N equal, consecutive parts of the\n"
           "                     series (for several processes)\n"
           "  --label KIND       label on every frame: none (default), name, number\n"
           "                     (the number in the file name, else the step)\n"
           "  --probe X,Y        report each file's value at map point X,Y\n"
           "  --csv FILE         write the --probe values to FILE as CSV\n"
           "  --envelope DIR     write the envelope of the series into DIR\n"
           "  --quiet            no progress output\n"
           "  --lod [ERR]        draw grids whole through level-of-detail tiles, within\n"
           "                     ERR pixels of height error (default 1)\n"
           "  --help             this text\n"
           "  --version          the program's version\n"
           "\n"
           "Progress goes to standard error: a bar on a terminal, one line per file\n"
           "otherwise. Errors go to standard error; the exit status is non-zero on\n"
           "failure.\n";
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

std::string frameLabelText(FrameLabel label, const std::string& name, long long step) {
    if (label == FrameLabel::Name) return name;
    if (label != FrameLabel::Number) return std::string();
    const size_t last = name.find_last_of("0123456789");
    if (last == std::string::npos) return std::to_string(step);
    size_t first = last;
    while (first > 0 && name[first - 1] >= '0' && name[first - 1] <= '9') --first;
    const size_t significant = std::min(name.find_first_not_of('0', first), last);
    return name.substr(significant, last + 1 - significant);
}

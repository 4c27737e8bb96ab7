/*
 * Tests the vemo-render command-line parser: options in both the separate-word and the = spelling,
 * their defaults, and which option sets draw frames. It also covers the still image's factor, name
 * and camera placement, the level-of-detail values, the help, version and usage text, and the
 * reference table in the docs. Each malformed or pointless argument must give a one-line error.
 * Every case goes through parse, which builds a main-style argument vector, then reads the filled
 * RenderOptions or the error text. partOfSeries, which splits a series into numbered parts, and
 * the label kinds and time options the parser fills are checked too.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/render_options.h"

namespace {

// Builds argv as main would receive it: the program name first, then the words, then a null
// pointer that argc does not count. The words vector is a by-value copy, so the char pointers into
// it stay valid for the whole call.
bool parse(std::vector<std::string> words, RenderOptions& options, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("vemo-render")};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return parseRenderOptions(static_cast<int>(argv.size()) - 1, argv.data(), options, error);
}

}  // namespace

TEST(RenderOptions, DefaultsAndEveryOptionInBothSpellings) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"scene.txt"}, o, error)) << error;
    EXPECT_EQ(o.scene, "scene.txt");
    EXPECT_EQ(o.width, 1000);
    EXPECT_EQ(o.height, 1000);
    EXPECT_EQ(o.factor, 1);
    EXPECT_EQ(o.fps, 10);
    // A value of -1 means no --mode was given.
    EXPECT_EQ(o.gridMode, -1);
    // There is no label template until --label gives one, and no time rule until a time option
    // sets it.
    EXPECT_TRUE(o.label.pieces.empty());
    EXPECT_FALSE(timeRuleSet(o.time));
    // By default a whole series is one part, 1 of 1.
    EXPECT_EQ(o.partIndex, 1);
    EXPECT_EQ(o.partCount, 1);
    EXPECT_FALSE(o.still || o.frames || o.quiet || o.verbose || o.probe || o.printRange || o.rangeGiven ||
                 o.help || o.version);
    // With none of the series products asked for, frames are drawn.
    EXPECT_TRUE(drawsFrames(o));

    // Both spellings are mixed here: values that start with a dash (-2e3, -1.5) are taken as
    // values, exponents are read, and the .MKV extension of --video is accepted in upper case.
    ASSERT_TRUE(parse({"--out", "shots", "--size=640x480", "--factor", "2", "--mode", "grid=5",
                       "--video=run.MKV", "--fps", "25", "--part", "3/4", "--label", "number",
                       "--probe", "512.5,-2e3", "--csv", "p.csv", "--envelope", "env", "--quiet", "--frames",
                       "--range", "-1.5,2e1", "--", "-scene.txt"},
                      o, error))
        << error;
    // After --, -scene.txt is the scene file, not an unknown option.
    EXPECT_EQ(o.scene, "-scene.txt");
    EXPECT_EQ(o.outDir, "shots");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.factor, 2);
    EXPECT_EQ(o.gridMode, 5);
    EXPECT_EQ(o.video, "run.MKV");
    EXPECT_EQ(o.fps, 25);
    EXPECT_EQ(o.partIndex, 3);
    EXPECT_EQ(o.partCount, 4);
    // number takes the digits from the frame's file name: depth_010.tif gives 10.
    EXPECT_EQ(labelText(o.label, "depth_010.tif", 0, SeriesTimes{}), "10");
    EXPECT_TRUE(o.probe);
    EXPECT_DOUBLE_EQ(o.probeX, 512.5);
    EXPECT_DOUBLE_EQ(o.probeY, -2000);
    EXPECT_EQ(o.csv, "p.csv");
    EXPECT_EQ(o.envelopeDir, "env");
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.frames);
    EXPECT_TRUE(o.rangeGiven);
    EXPECT_DOUBLE_EQ(o.rangeMin, -1.5);
    EXPECT_DOUBLE_EQ(o.rangeMax, 20);
    // --frames asks for frames beside the probe, CSV and envelope products.
    EXPECT_TRUE(drawsFrames(o));

    // --series-range is stored as printRange.
    ASSERT_TRUE(parse({"s", "--series-range", "--verbose"}, o, error)) << error;
    EXPECT_TRUE(o.printRange && o.verbose);

    // The furniture options over the scene's own lines: switches add, the
    // corner replaces the scene's.
    ASSERT_TRUE(parse({"s", "--still", "--scalebar", "--legend=bottom-left"}, o, error)) << error;
    // Stands for what the scene's own lines set: a north arrow and a top-left legend.
    MapFurniture furniture;
    furniture.northArrow = true;
    furniture.legendCorner = MapCorner::topLeft;
    // Afterwards the scale bar is added, the north arrow kept and the legend corner taken from
    // --legend.
    applyFurnitureOptions(o, furniture);
    EXPECT_TRUE(furniture.scaleBar && furniture.northArrow && furniture.legendGiven);
    EXPECT_EQ(furniture.legendCorner, MapCorner::bottomLeft);
    ASSERT_TRUE(parse({"s", "--north"}, o, error)) << error;
    // A fresh furniture shows that --north alone sets only the arrow, with no scale bar or legend.
    furniture = MapFurniture{};
    applyFurnitureOptions(o, furniture);
    EXPECT_TRUE(furniture.northArrow && !furniture.scaleBar && !furniture.legendGiven);
}

// Products alone (--envelope, --probe with --csv, --series-range) draw no frames unless --frames
// is given; --still draws no frame series, with or without products.
TEST(RenderOptions, SeriesProductsAloneDrawNoFrames) {
    const struct {
        std::vector<std::string> words;
        bool frames;
    } cases[] = {
        {{"s"}, true},
        {{"s", "--envelope", "e"}, false},
        {{"s", "--probe", "1,2", "--csv", "c"}, false},
        {{"s", "--series-range"}, false},
        {{"s", "--envelope", "e", "--frames"}, true},
        {{"s", "--envelope", "e", "--still"}, false},
        {{"s", "--still"}, false},
    };
    for (const auto& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(parse(c.words, o, error)) << error;
        EXPECT_EQ(drawsFrames(o), c.frames) << c.words.size() << " " << c.words.back();
    }
}

// --still raises the factor to 4 only when no --factor is given, whether before or after it; an
// explicit 1 stays 1.
TEST(RenderOptions, StillMeansFactorFourUnlessGiven) {
    struct Case {
        std::vector<std::string> words;
        int factor;
    } cases[] = {
        {{"--still", "s"}, 4},
        {{"--factor", "2", "--still", "s"}, 2},
        {{"s", "--still", "--factor=1"}, 1},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(parse(c.words, o, error)) << error;
        EXPECT_TRUE(o.still);
        EXPECT_EQ(o.factor, c.factor);
    }
}

// --still takes the next word as the image name only when it ends in .png, in any letter case;
// otherwise that word is left for the scene. Angles are brought into range: heading 370.5 becomes
// 10.5, and a pitch of -720, two full turns, becomes 0.
TEST(RenderOptions, ViewStillNameAndPlacement) {
    struct Case {
        std::vector<std::string> words;
        std::string scene, stillPath;
        ViewChoice view;
        bool posGiven, anglesGiven;
        double x, y, z, heading, pitch;
    } cases[] = {
        {{"--still", "s"}, "s", "", ViewChoice::Scene, false, false, 0, 0, 0, 0, 0},
        {{"--still", "a.png", "s"}, "s", "a.png", ViewChoice::Scene, false, false, 0, 0, 0, 0, 0},
        {{"s", "--still", "dir/Overview.PNG"}, "s", "dir/Overview.PNG", ViewChoice::Scene, false, false, 0, 0, 0, 0, 0},
        {{"s", "--still=b.png", "--view", "fit"}, "s", "b.png", ViewChoice::Fit, false, false, 0, 0, 0, 0, 0},
        {{"s", "--view=fit=wet", "--angles", "370.5,-45"}, "s", "", ViewChoice::FitWet, false, true, 0, 0, 0, 10.5, -45},
        // Straight down: a plan view.
        {{"s", "--view", "fit", "--angles", "30,-90"}, "s", "", ViewChoice::Fit, false, true, 0, 0, 0, 30, -90},
        {{"s", "--pos", "500030.25,-1e3,0", "--angles=-30,-720"}, "s", "", ViewChoice::Scene, true, true, 500030.25,
         -1000, 0, -30, 0},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(parse(c.words, o, error)) << error;
        EXPECT_EQ(o.scene, c.scene);
        EXPECT_EQ(o.stillPath, c.stillPath);
        EXPECT_EQ(o.view, c.view);
        EXPECT_EQ(o.posGiven, c.posGiven);
        EXPECT_EQ(o.anglesGiven, c.anglesGiven);
        if (c.posGiven) {
            // The comparisons are exact: parsed doubles must equal the written literals, and the
            // normalised angles come out exact too.
            EXPECT_TRUE(o.posX == c.x && o.posY == c.y && o.posZ == c.z) << o.posX << " " << o.posY;
        }
        if (c.anglesGiven) {
            EXPECT_TRUE(o.heading == c.heading && o.pitch == c.pitch) << o.heading << " " << o.pitch;
        }
    }
}

// --lod takes a value only when the next word is a number: alone or before a scene name it gives
// 1, and it is 0 when absent.
TEST(RenderOptions, LodTakesAnOptionalPixelError) {
    struct Case {
        std::vector<std::string> words;
        double lod;
        std::string scene;
    } cases[] = {
        {{"s"}, 0, "s"},
        {{"--lod", "s"}, 1, "s"},
        {{"s", "--lod"}, 1, "s"},
        {{"--lod", "2.5", "s"}, 2.5, "s"},
        {{"--lod=0.5", "s"}, 0.5, "s"},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(parse(c.words, o, error)) << error;
        EXPECT_EQ(o.lod, c.lod) << c.words.size();
        EXPECT_EQ(o.scene, c.scene);
    }
    // Zero, text and negative values are refused rather than read as a bare --lod, and the error
    // names the option and quotes the value.
    for (const char* bad : {"--lod=0", "--lod=x", "--lod=-2"}) {
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(parse({"s", bad}, o, error));
        EXPECT_EQ(error.rfind("--lod: '", 0), 0u) << error;
    }
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--lod-memory", "300", "s"}, o, error)) << error;
    // --lod-memory is in mebibytes: 300 << 20 is 314572800 bytes.
    EXPECT_EQ(o.lodMemoryBytes, size_t{300} << 20);
    // Infinity is refused as well as zero, text and negatives; o is reused, and only the failure
    // and the message are checked.
    for (const char* bad : {"--lod-memory=0", "--lod-memory=x", "--lod-memory=-2", "--lod-memory=inf"}) {
        EXPECT_FALSE(parse({"s", bad}, o, error));
        EXPECT_EQ(error.rfind("--lod-memory: '", 0), 0u) << error;
    }
}

TEST(RenderOptions, HelpAndVersionNeedNoScene) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--help"}, o, error));
    EXPECT_TRUE(o.help);
    ASSERT_TRUE(parse({"--version"}, o, error));
    EXPECT_TRUE(o.version);
    // The version line begins with the program name and a space.
    EXPECT_EQ(renderVersion().rfind("vemo-render ", 0), 0u);
    const std::string usage = renderUsage();
    EXPECT_NE(usage.find("natural"), std::string::npos);
    const std::vector<std::string> names = renderOptionNames();
    // Each option name must start an indented usage line and be followed by a space, so the usage
    // documents every option the parser knows.
    for (const std::string& option : names)
        EXPECT_NE(usage.find("\n  " + option + " "), std::string::npos) << option;
    // Every usage line fits a terminal of 80 columns.
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(RenderOptions, TheReferenceTableNamesEveryOption) {
    // VEMO_SOURCE_DIR is a macro naming the source tree; only rows of the markdown table that
    // begin with a backticked option are collected.
    std::ifstream file(std::string(VEMO_SOURCE_DIR) + "/docs/vemo-render.md");
    ASSERT_TRUE(file);
    std::string tableRows;
    for (std::string line; std::getline(file, line);)
        if (line.rfind("| `--", 0) == 0) tableRows += line + "\n";
    for (const std::string& option : renderOptionNames()) {
        // An option counts as named when it follows a backtick and is followed by a space (an
        // option shown with its value) or by a closing backtick.
        const bool named = tableRows.find("`" + option + " ") != std::string::npos ||
                           tableRows.find("`" + option + "`") != std::string::npos;
        EXPECT_TRUE(named) << option;
    }
}

// Each case gives only the opening words of the expected error: parse must fail, the message must
// begin with that text, and it must hold no line break.
TEST(RenderOptions, MalformedArgumentsGiveOneLineNamingTheProblem) {
    struct Case {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{}, "no scene file given (see --help)"},
        {{"a", "b"}, "more than one scene file: 'a' and 'b'"},
        {{"s", "--colour", "red"}, "unknown option --colour (see --help)"},
        {{"s", "-o", "x"}, "unknown option -o (see --help)"},
        {{"s", "--out"}, "--out needs a value"},
        {{"s", "--out="}, "--out needs a folder"},
        {{"s", "--quiet=yes"}, "--quiet takes no value"},
        {{"s", "--size", "1000"}, "--size: '1000' is not WxH with W and H from 1 to 16384 (e.g. 1000x1000)"},
        {{"s", "--size", "0x10"}, "--size: '0x10' is not WxH"},
        {{"s", "--size", "10x16385"}, "--size: '10x16385' is not WxH"},
        {{"s", "--size", "-5x10"}, "--size: '-5x10' is not WxH"},
        {{"s", "--size", "10x10x"}, "--size: '10x10x' is not WxH"},
        {{"s", "--factor", "0"}, "--factor: '0' is not a whole number from 1 to 16"},
        {{"s", "--factor", "2.5"}, "--factor: '2.5' is not a whole number"},
        {{"s", "--factor", "99999999999999999999"}, "--factor: '99999999999999999999' is not"},
        {{"s", "--mode", "grid=7"}, "--mode: 'grid=7' is not grid=N with N from 0 to 6"},
        {{"s", "--mode", "mesh=1"}, "--mode: 'mesh=1' is not grid=N"},
        {{"s", "--mode", "grid="}, "--mode: 'grid=' is not grid=N"},
        {{"s", "--video", "run.avi"}, "--video: 'run.avi' must end in .mp4 (H.264) or .mkv (lossless FFV1)"},
        {{"s", "--fps", "0"}, "--fps: '0' is not a whole number from 1 to 1000"},
        {{"s", "--fps", " 5"}, "--fps: ' 5' is not a whole number"},
        {{"s", "--part", "0/4"}, "--part: '0/4' is not I/N with 1 <= I <= N (e.g. 2/4)"},
        {{"s", "--part", "5/4"}, "--part: '5/4' is not I/N"},
        {{"s", "--part", "1/"}, "--part: '1/' is not I/N"},
        {{"s", "--label", "Name"}, "--label: 'Name' is not none, name, number or a template with {name}, {n}"},
        {{"s", "--label", "{nmae}"}, "--label: '{nmae}' is no label template: unknown field {nmae}: the fields"},
        {{"s", "--label", "t {time:%d %H:%M"}, "--label: 't {time:%d %H:%M' is no label template: '{time:%d %H:%M' "
                                                "has an unclosed {"},
        {{"s", "--label", "{step}}"}, "--label: '{step}}' is no label template: a } without its {"},
        {{"s", "--label", "{time:%Q}"}, "--label: '{time:%Q}' is no label template: {time:%Q}: unknown conversion %Q"},
        {{"s", "--label", "{step:%d}"}, "--label: '{step:%d}' is no label template: {step:%d}: only {time} takes"},
        {{"s", "--time-from-name", "Time_(\\d+"}, "--time-from-name: 'Time_(\\d+' is no regular expression"},
        {{"s", "--time-unit", "sec"}, "--time-unit: 'sec' is not s, min, h or d"},
        {{"s", "--time-start", "2026-02-30T00:00"}, "--time-start: '2026-02-30T00:00' is no ISO 8601 time"},
        {{"s", "--label", "{time:%F}", "--time-from-name", "(\\d+)"},
         "--label {time:%F}: %F needs dates, and the times are durations: give a start time (--time-start)"},
        {{"s", "--probe", "1,2", "--time-file", "t"}, "--time-file has no effect: times show in"},
        {{"s", "--envelope", "e", "--time-file", "t", "--time-from-name", "x"},
         "--time-from-name and --time-file exclude each other"},
        {{"s", "--envelope", "e", "--time-file", "t", "--time-unit", "h"},
         "--time-unit is the unit of the number --time-from-name finds: give --time-from-name too"},
        {{"s", "--envelope", "e", "--time-start", "2026-03-01"}, "--time-start needs --time-from-name or"},
        {{"s", "--probe", "1;2"}, "--probe: '1;2' is not X,Y in map coordinates (e.g. 512.5,256)"},
        {{"s", "--probe", "nan,2"}, "--probe: 'nan,2' is not X,Y"},
        {{"s", "--probe", "1,2,3"}, "--probe: '1,2,3' is not X,Y"},
        {{"s", "--probe", "1, 2"}, "--probe: '1, 2' is not X,Y"},
        {{"s", "--range", "2,1"}, "--range: '2,1' is not MIN,MAX with MIN below MAX (e.g. 0,2.5)"},
        {{"s", "--range", "1,inf"}, "--range: '1,inf' is not MIN,MAX"},
        {{"s", "--range", "1"}, "--range: '1' is not MIN,MAX"},
        {{"s", "--frames=yes"}, "--frames takes no value"},
        {{"s", "--legend", "top"}, "--legend: 'top' is not top-left, top-right, bottom-left or bottom-right"},
        {{"s", "--legend"}, "--legend needs a value"},
        {{"s", "--north=yes"}, "--north takes no value"},
        {{"s", "--envelope", "e", "--scalebar"}, "--scalebar has no effect: --probe, --csv, --envelope"},
        // Options that would have no effect.
        {{"s", "--still", "--video", "a.mp4"},
         "--video has no effect with --still, which draws one image and no series"},
        {{"s", "--still", "--part", "1/2"}, "--part has no effect with --still, which draws one image and no series"},
        {{"s", "--part", "1/2", "--still"}, "--part has no effect with --still"},
        {{"s", "--still", "--label", "name"}, "--label has no effect with --still"},
        {{"s", "--still", "--frames"}, "--frames has no effect with --still"},
        {{"s", "--csv", "p.csv"}, "--csv writes the values of --probe: give --probe X,Y too"},
        {{"s", "--fps", "25"}, "--fps sets the video's frame rate: give --video too"},
        {{"s", "--frames"}, "--frames has no effect: without --probe, --envelope or --series-range the frames"},
        {{"s", "--envelope", "e", "--label", "name"},
         "--label has no effect: --probe, --csv, --envelope and --series-range alone draw no image (add --frames)"},
        {{"s", "--series-range", "--size", "10x10"}, "--size has no effect: --probe, --csv, --envelope"},
        {{"s", "--probe", "1,2", "--range", "0,1"}, "--range has no effect: --probe"},
        {{"s", "--quiet", "--verbose"}, "--quiet and --verbose exclude each other"},
        {{"s", "--envelope-cell", "5"}, "--envelope-cell rasterises the envelope: give --envelope DIR too"},
        {{"s", "--envelope", "e", "--envelope-cell", "0"}, "--envelope-cell: '0' is not a positive cell size"},
        {{"s", "--series-range", "--range", "0,1"}, "--series-range reads the range that --range would give"},
        // The view and the still's name.
        {{"s", "--view", "fill"}, "--view: 'fill' is not fit or fit=wet"},
        {{"s", "--view=fit=dry"}, "--view: 'fit=dry' is not fit or fit=wet"},
        {{"s", "--pos", "1,2"}, "--pos: '1,2' is not X,Y,Z in map coordinates (e.g. 512.5,256,80)"},
        {{"s", "--pos", "1,2,3,4"}, "--pos: '1,2,3,4' is not X,Y,Z"},
        {{"s", "--pos", "1,nan,3"}, "--pos: '1,nan,3' is not X,Y,Z"},
        {{"s", "--angles", "30"}, "--angles: '30' is not H,P in degrees (e.g. 30,-20)"},
        {{"s", "--angles", "30,-20,1"}, "--angles: '30,-20,1' is not H,P"},
        {{"s", "--still=a.jpg"}, "--still: 'a.jpg' is not a file name ending in .png"},
        // A value the option refuses is no second scene file.
        {{"s", "--still", "overview.jpg"},
         "--still: 'overview.jpg' is not a file name ending in .png (so taken as a scene file, beside 's')"},
        {{"--still", "overview.jpg", "s"},
         "--still: 'overview.jpg' is not a file name ending in .png (so taken as a scene file, beside 's')"},
        {{"--lod", "0", "s"}, "--lod: '0' is not a positive number of pixels (so taken as a scene file, beside 's')"},
        {{"s", "--view", "fit", "--pos", "1,2,3"}, "--pos and --view both place the camera: use one of them"},
        {{"s", "--view", "fit", "--angles", "0,90"}, "--view fit needs a pitch from -90 up to below 90"},
        {{"s", "--view", "fit=wet", "--angles", "10,-270"}, "--view fit needs a pitch from -90 up to below 90"},
        // Beyond straight up or down the view turns upside down.
        {{"s", "--angles", "0,95"}, "--angles: '0,95' has a pitch outside -90..90, which turns the view upside down"},
        {{"s", "--angles", "0,-135"}, "--angles: '0,-135' has a pitch outside -90..90"},
        {{"s", "--angles", "0,-460"}, "--angles: '0,-460' has a pitch outside -90..90"},
        // A path and a given view would both place the camera.
        {{"s", "--camera-path", "p", "--pos", "1,2,3"}, "--camera-path and --pos both place the camera: use one"},
        {{"s", "--camera-path", "p", "--angles", "1,2"}, "--camera-path and --angles both place the camera"},
        {{"s", "--view", "fit", "--camera-path", "p"}, "--camera-path and --view both place the camera"},
        {{"s", "--still", "a.png", "--out", "o"}, "--out has no effect with --still FILE"},
        {{"s", "--envelope", "e", "--view", "fit"}, "--view has no effect: --probe"},
        {{"s", "--probe", "1,2", "--pos", "1,2,3"}, "--pos has no effect: --probe"},
    };
    // A fresh RenderOptions per case keeps one case's options from leaking into the next.
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.words, o, error)) << c.error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// For each total and count, each part must start where the previous one ended and never run
// backwards. The last must end at the total, and sizes may differ by at most one; with 25 parts of
// 7 steps, some parts are empty.
TEST(PartOfSeries, PartsAreContiguousDisjointAndCoverTheSeries) {
    for (long long total : {0LL, 1LL, 7LL, 20LL, 101LL})
        for (int count : {1, 2, 3, 7, 25}) {
            long long next = 0, smallest = total, largest = 0;
            for (int index = 1; index <= count; ++index) {
                SeriesRange part = partOfSeries(total, index, count);
                EXPECT_EQ(part.begin, next) << total << " " << index << "/" << count;
                EXPECT_LE(part.begin, part.end);
                smallest = std::min(smallest, part.end - part.begin);
                largest = std::max(largest, part.end - part.begin);
                next = part.end;
            }
            EXPECT_EQ(next, total) << total << " in " << count;
            EXPECT_LE(largest - smallest, 1) << total << " in " << count;
        }
    // 10 steps in 3 parts: part 2 is [3, 6), so part 1 is [0, 3) and, by the rules above, part 3
    // is [6, 10).
    EXPECT_EQ(partOfSeries(10, 2, 3).begin, 3);
    EXPECT_EQ(partOfSeries(10, 2, 3).end, 6);
    // For a total near the long long maximum, the last part must still end exactly at it, though
    // index times total would not fit in a long long.
    const long long huge = 9000000000000000000LL;
    EXPECT_EQ(partOfSeries(huge, 3, 3).end, huge);
    // An index of 0, an index beyond the count and a count of 0 each give an empty range.
    for (auto [index, count] : {std::pair{0, 3}, std::pair{4, 3}, std::pair{1, 0}}) {
        SeriesRange none = partOfSeries(10, index, count);
        EXPECT_EQ(none.begin, none.end);
    }
}

// number takes the later digit group without leading zeros (run2_t0045 gives 45, not 2), and
// depth_000 gives 0. A name with no digits falls back to the index plus one: index 6 gives 7.
TEST(FrameLabel, NoneNameAndNumberKeepTheirMeaning) {
    const struct {
        const char* kind;
        const char* name;
        size_t index;
        const char* text;
    } cases[] = {
        {"name", "depth_010.tif", 2, "depth_010.tif"},
        {"number", "depth_010.tif", 2, "10"},
        {"number", "depth_000.tif", 0, "0"},
        {"number", "run2_t0045.tif", 6, "45"},
        {"number", "final.tif", 6, "7"},
        {"none", "depth_010.tif", 2, ""},
    };
    for (const auto& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(parse({"s", "--label", c.kind}, o, error)) << error;
        EXPECT_EQ(labelText(o.label, c.name, c.index, SeriesTimes{}), c.text) << c.kind << " " << c.name;
    }
}

TEST(RenderOptions, TimeOptionsFillTheRule) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"s", "--label", "{time:%d %H:%M} {n}", "--time-from-name", "Time_(\\d+)", "--time-unit",
                       "min", "--time-start=2026-03-01T06:00"},
                      o, error))
        << error;
    EXPECT_EQ(o.time.namePattern, "Time_(\\d+)");
    // min is 60 seconds per unit.
    EXPECT_EQ(o.time.unitSeconds, 60);
    double start = 0;
    ASSERT_TRUE(parseIsoTime("2026-03-01T06:00", start));
    EXPECT_TRUE(o.time.startGiven);
    // The start is stored as the same epoch value that parseIsoTime gives for the text.
    EXPECT_EQ(o.time.startEpoch, start);
    // --time-file is accepted once --probe and --csv show the times, and --time-from-name with
    // --envelope needs no label.
    ASSERT_TRUE(parse({"s", "--probe", "1,2", "--csv", "c.csv", "--time-file", "t.txt"}, o, error)) << error;
    EXPECT_EQ(o.time.timeFile, "t.txt");
    ASSERT_TRUE(parse({"s", "--envelope", "e", "--time-from-name", "(\\d+)"}, o, error)) << error;
}

// Command-line options of vemo-render, parsed into a value before any work.
// Every option is declared once, in the table of app/render_options.cpp: its
// name, its value, its help line and what it takes effect on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/label_template.h"
#include "model/map_furniture.h"
#include "readers/series_time.h"

// Where the camera stands.
enum class ViewChoice {
    Scene,   // the scene's pos (or --pos)
    Fit,     // the whole of the grids fills the frame
    FitWet,  // the cells of the series ever above its threshold fill it
};

struct RenderOptions {
    std::string scene;        // the scene file (the one positional argument)
    std::string outDir;       // --out; empty: the scene's out_dir
    int width = 1000;         // --size WxH, of the view; images are factor times larger
    int height = 1000;
    int factor = 1;           // --factor K, 1..16; 4 with --still unless given
    bool still = false;       // --still: one image of the scene as it is, no series
    std::string stillPath;    // --still FILE; empty: named like key m's screenshots
    bool frames = false;      // --frames: draw the series' frames beside a series product
    int gridMode = -1;        // --mode grid=N, 0..6, of the series' (last) grid; -1: the scene's
    std::string video;        // --video FILE (.mp4 or .mkv); empty: no video
    int fps = 10;             // --fps N, 1..1000
    int partIndex = 1;        // --part I/N, 1 <= I <= N: this process renders part I
    int partCount = 1;
    LabelTemplate label;      // --label none|name|number|TEMPLATE; empty: none
    bool probe = false;       // --probe X,Y: the series' values at a map point
    double probeX = 0;
    double probeY = 0;
    std::string csv;          // --csv FILE: the probe's values, one row per file
    std::string envelopeDir;  // --envelope DIR
    double envelopeCell = 0;  // --envelope-cell SIZE: a mesh envelope also rasterised; 0 not
    bool printRange = false;  // --series-range: print the range "ramp ... series" colours by
    bool rangeGiven = false;  // --range MIN,MAX: that range instead of reading the series for it
    double rangeMin = 0;
    double rangeMax = 0;
    bool quiet = false;       // --quiet: errors only
    bool verbose = false;     // --verbose: also what reading the files reports
    ViewChoice view = ViewChoice::Scene;  // --view fit|fit=wet
    bool posGiven = false;    // --pos X,Y,Z: as the scene's "pos X Y Z", winning over it
    double posX = 0, posY = 0, posZ = 0;
    bool anglesGiven = false; // --angles H,P: as the scene's "angles H P", winning over it
    double heading = 0, pitch = 0;
    SeriesTimeRule time;      // --time-from-name, --time-unit, --time-start, --time-file
    bool timeUnitGiven = false;
    std::string cameraPath;   // --camera-path FILE: wins over the scene's camera_path
    int framesPerStep = 1;    // --frames-per-step K, 1..1000: K frames per series file
    double lod = 0;           // --lod [ERR]: grids through the tile tree within ERR pixels; 0 off
    size_t lodMemoryBytes = 0;  // --lod-memory MB: the bound of what lod terrain holds; 0: the scene's or 1 GB
    bool scaleBar = false;    // --scalebar: a scale bar in every image
    bool northArrow = false;  // --north: a north arrow in every image
    bool legendGiven = false; // --legend CORNER: the legends' corner, and a second legend
    MapCorner legendCorner = MapCorner::topRight;
    bool help = false;        // --help: print renderUsage(), do nothing else
    bool version = false;     // --version: print renderVersion(), do nothing else
};

// Parses argv[1..argc-1]. Options take their value as the next argument or
// after "=" ("--fps 25", "--fps=25"); "--" ends the options; a repeated option
// takes its last value. With --help or --version nothing else is required.
// Otherwise exactly one scene file is. An option that would have no effect
// (--fps without --video, --part with --still, --label when no frame is
// drawn, ...) is refused. On any malformed, unknown, missing, useless or
// repeated-positional argument returns false with a one-line `error` naming
// the option and the bad value; `options` is then unspecified.
bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error);

// Whether the run draws the frames of the series: without a series product
// (--probe, --csv, --envelope, --series-range) it does, with one only when
// --frames asks for them too; never with --still.
bool drawsFrames(const RenderOptions& options);

// --scalebar, --north and --legend over the scene's own furniture lines.
void applyFurnitureOptions(const RenderOptions& options, MapFurniture& furniture);

// The names of every option, in the order --help lists them.
std::vector<std::string> renderOptionNames();

// The --help text, its option lines made from the option table.
std::string renderUsage();

// The --version line.
std::string renderVersion();

// Files [begin, end) of part `index` of `count` parts of a series of `total`
// files in series order: begin = floor((index-1) * total / count), end =
// floor(index * total / count). Parts are contiguous, disjoint, cover the
// series in order, and differ in size by at most one; with more parts than
// files some parts are empty. Outside 1 <= index <= count or with a negative
// total the range is empty.
struct SeriesRange {
    long long begin = 0;
    long long end = 0;
};
SeriesRange partOfSeries(long long total, int index, int count);

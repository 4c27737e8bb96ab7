// Command-line options of vemo-render, parsed into a value before any work.
#pragma once

#include <string>

enum class FrameLabel {
    None,
    Name,    // the result file's name
    Number,  // the number its name carries, else its step in the series
};

struct RenderOptions {
    std::string scene;        // the scene file (the one positional argument)
    std::string outDir;       // --out; empty: the scene's out_dir
    int width = 1000;         // --size WxH, of the view; images are factor times larger
    int height = 1000;
    int factor = 1;           // --factor K, 1..16; 4 with --still unless given
    bool still = false;       // --still: one image of the scene as it is, no series
    int gridMode = -1;        // --mode grid=N, 0..6, of the series' (last) grid; -1: the scene's
    std::string video;        // --video FILE (.mp4 or .mkv); empty: no video
    int fps = 10;             // --fps N, 1..1000
    int partIndex = 1;        // --part I/N, 1 <= I <= N: this process renders part I
    int partCount = 1;
    FrameLabel label = FrameLabel::None;  // --label none|name|number
    bool probe = false;       // --probe X,Y: the series' values at a map point
    double probeX = 0;
    double probeY = 0;
    std::string csv;          // --csv FILE: the probe's values, one row per file
    std::string envelopeDir;  // --envelope DIR
    bool quiet = false;       // --quiet: no progress
    double lod = 0;           // --lod [ERR]: grids through the tile tree within ERR pixels; 0 off
    bool help = false;        // --help: print renderUsage(), do nothing else
    bool version = false;     // --version: print renderVersion(), do nothing else
};

// Parses argv[1..argc-1]. Options take their value as the next argument or
// after "=" ("--fps 25", "--fps=25"); "--" ends the options. With --help or
// --version nothing else is required. Otherwise exactly one scene file is.
// --still excludes --video; --csv needs --probe. On any malformed, unknown,
// missing or repeated-positional argument returns false with a one-line
// `error` naming the option and the bad value; `options` is then unspecified.
bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error);

// The label of a frame: the file's name, or the number its name carries (its
// last run of digits, leading zeros dropped: depth_010.tif gives 10; a name
// without digits gives its 1-based step), or nothing.
std::string frameLabelText(FrameLabel label, const std::string& name, long long step);

// The --help text.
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

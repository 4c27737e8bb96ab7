// Progress of a series (files rendered one after another) on the console.
// It goes to standard error in the program, so that standard output (file
// reports, data) can be redirected while the user still sees the bar.
#pragma once

#include <cstdio>
#include <string>

enum class ProgressStyle {
    Bar,    // a terminal: one line redrawn in place
    Lines,  // a pipe or file: one plain line per item, "3/20 depth_003.tif"
    Quiet,  // nothing at all
};

struct Progress {
    FILE* stream = stderr;
    ProgressStyle style = ProgressStyle::Quiet;
    int total = 0;
    int done = 0;
    double startSeconds = 0;
    double firstSeconds = 0;    // when the first item was begun
    double (*now)() = nullptr;  // seconds on a steady clock; tests pass their own
    int columns = 80;           // of the terminal, for the bar
};

// Seconds on the monotonic clock, the default for Progress::now.
double steadySeconds();

// Starts reporting `total` items on `stream`: Quiet when `quiet`, else Bar
// when the stream is a terminal (its width read once, 80 when unknown), else
// Lines. The clock starts now.
Progress startProgress(FILE* stream, int total, bool quiet, double (*now)() = steadySeconds);

// Counts one more item, begun now (read, about to be drawn), and reports it,
// flushed at once.
// Bar: "\r[#####.....] 3/20 depth_003.tif 2.5 files/s 0:07 left", cut to fit
// the terminal's width and padded to overwrite a longer previous line. The
// rate shows from the second item on, over the items begun since the first:
// the first comes after a read alone, sooner than any later one, and its
// time would make a rate several times too high. The time left counts the
// item begun now.
// Lines: "3/20 depth_003.tif\n".
void progressStep(Progress& progress, const std::string& name);

// Ends the bar's line (the last state stays visible); nothing for the others.
void finishProgress(Progress& progress);

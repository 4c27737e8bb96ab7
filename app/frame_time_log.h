// A development hook for the benchmarks: with VEMO_FRAME_LOG=<file> in the
// environment the viewer appends one line per drawn frame, "<seconds since
// start> <milliseconds the frame took> <complete>", finished on the GPU
// (glFinish); complete is 1 when the frame lacked no level-of-detail tile
// (none asked for or on its way), so a benchmark sees the first whole frame.
// Off (and free) without the variable.
#pragma once

#include <chrono>

struct FrameTimer {
    std::chrono::steady_clock::time_point began;
};

// Starts timing a frame.
FrameTimer startFrameTimer();
// Ends it: waits for the frame to be drawn and logs it, when the log is on.
void logFrameTime(const FrameTimer& timer, bool complete);

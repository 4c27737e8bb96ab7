/*
 * Times frames for an optional log named by VEMO_FRAME_LOG. A timer is taken when a frame starts,
 * and one line is appended per frame: seconds since program start, the frame's milliseconds
 * measured after glFinish, and the completeness flag.
 */
#include "app/frame_time_log.h"

#include <cstdio>
#include <cstdlib>

#include <GL/glew.h>

namespace {

std::FILE* frameLog() {
    // The log is opened once, on first use, in append mode. An unset or empty variable, or a
    // failed fopen, leaves logging off for the rest of the run.
    static std::FILE* log = [] {
        const char* path = std::getenv("VEMO_FRAME_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return log;
}

const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

}  // namespace

FrameTimer startFrameTimer() { return {std::chrono::steady_clock::now()}; }

void logFrameTime(const FrameTimer& timer, bool complete) {
    std::FILE* log = frameLog();
    // glFinish is reached only with the log on, so without the variable no frame waits for the
    // GPU.
    if (!log) return;
    // The swap only queues the frame: the time that counts is until it is drawn.
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - timer.began).count();
    const double since = std::chrono::duration<double>(now - programStart).count();
    std::fprintf(log, "%.4f %.3f %d\n", since, ms, complete ? 1 : 0);
    std::fflush(log);
}

#include "app/progress.h"

#include <algorithm>
#include <chrono>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::string clockText(double seconds) {
    long total = static_cast<long>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

std::string barLine(const Progress& p, const std::string& name, double sinceFirst) {
    const int cells = 20;
    const int filled = p.total > 0 ? std::min(cells, p.done * cells / p.total) : cells;
    std::string bar = "[" + std::string(filled, '#') + std::string(cells - filled, '.') + "] " +
                      std::to_string(p.done) + "/" + std::to_string(p.total);
    std::string tail;
    if (sinceFirst > 0 && p.done > 1) {
        const double rate = (p.done - 1) / sinceFirst;
        char text[64];
        std::snprintf(text, sizeof text, " %.1f files/s %s left", rate,
                      clockText(std::max(0, p.total - p.done + 1) / rate).c_str());
        tail = text;
    }
    // The line must never wrap, or "\r" no longer returns to its start: the
    // name gives way first, then the figures.
    const size_t width = static_cast<size_t>(std::max(p.columns - 1, 1));
    std::string line = bar;
    const size_t room = width > bar.size() + tail.size() + 1 ? width - bar.size() - tail.size() - 1 : 0;
    if (room >= 4 && !name.empty())
        line += " " + (name.size() <= room ? name : name.substr(0, room - 3) + "...");
    line += tail;
    return line.substr(0, width);
}

}  // namespace

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Progress startProgress(FILE* stream, int total, bool quiet, double (*now)()) {
    Progress progress;
    progress.stream = stream;
    progress.total = total;
    progress.now = now ? now : steadySeconds;
    progress.startSeconds = progress.now();
    if (quiet || !stream) {
        progress.style = ProgressStyle::Quiet;
    } else if (isatty(fileno(stream))) {
        progress.style = ProgressStyle::Bar;
        winsize size{};
        if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) progress.columns = size.ws_col;
    } else {
        progress.style = ProgressStyle::Lines;
    }
    return progress;
}

void progressStep(Progress& progress, const std::string& name) {
    ++progress.done;
    if (progress.style == ProgressStyle::Quiet) return;
    const double now = progress.now();
    if (progress.done == 1) progress.firstSeconds = now;
    if (progress.style == ProgressStyle::Lines) {
        std::fprintf(progress.stream, "%d/%d %s\n", progress.done, progress.total, name.c_str());
    } else {
        std::string line = barLine(progress, name, now - progress.firstSeconds);
        // Spaces over whatever a longer earlier line left on the right.
        line.resize(static_cast<size_t>(std::max(progress.columns - 1, 1)), ' ');
        std::fprintf(progress.stream, "\r%s", line.c_str());
    }
    std::fflush(progress.stream);
}

void finishProgress(Progress& progress) {
    if (progress.style != ProgressStyle::Bar) return;
    std::fputc('\n', progress.stream);
    std::fflush(progress.stream);
    progress.style = ProgressStyle::Quiet;
}

/*
 * Shows the progress of overview building as a 20-cell bar on standard error, through a callback
 * handed to the lod settings with a single static bar as its argument. The callback draws only
 * when the whole percent changes, and it returns 0 to stop the build once an interrupt signal has
 * arrived.
 */
#include "app/overview_progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "app/render_interrupt.h"

namespace {

struct OverviewBar {
    bool shown = false;
    int drawnPercent = -1;
};

int overviewProgress(double done, const char*, void* arg) {
    // The stop is checked before the shown flag, so a quiet bar still stops the build.
    if (interruptSignal() != 0) return 0;
    auto* bar = static_cast<OverviewBar*>(arg);
    if (!bar->shown) return 1;
    const int percent = std::clamp(static_cast<int>(done * 100), 0, 100);
    if (percent == bar->drawnPercent) return 1;
    bar->drawnPercent = percent;
    // Example: 37% fills 37 * 20 / 100 = 7 cells.
    const int cells = 20, filled = percent * cells / 100;
    // Short enough never to wrap; cleared when done, the line above says what was built.
    if (percent < 100)
        std::fprintf(stderr, "\r[%s%s] overviews %3d%%", std::string(filled, '#').c_str(),
                     std::string(cells - filled, '.').c_str(), percent);
    else
        std::fprintf(stderr, "\r%40s\r", "");
    std::fflush(stderr);
    return 1;
}

}  // namespace

void showOverviewProgress(LodSettings& lod, bool quiet) {
    static OverviewBar bar;
    bar.shown = !quiet && isatty(fileno(stderr));
    bar.drawnPercent = -1;
    lod.overviewProgress = overviewProgress;
    lod.overviewProgressArg = &bar;
}

// vemo-render: options into a value, the work in renderWithOptions.
#include <csignal>
#include <cstdio>
#include <string>

#include "app/render_interrupt.h"
#include "app/render_options.h"
#include "app/series_render.h"

int main(int argc, char** argv) {
    // Before any thread exists, so that every thread leaves these signals to
    // the one that waits for them.
    watchInterrupts();
    // A file size limit makes writes fail (EFBIG), which the image writers
    // report; by default the signal would end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Data lines (--probe, --series-range) reach a pipe as they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    RenderOptions options;
    std::string error;
    if (!parseRenderOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vemo-render: %s\nTry 'vemo-render --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(renderUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", renderVersion().c_str());
        return 0;
    }
    return renderWithOptions(options);
}

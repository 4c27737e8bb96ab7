#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "app/startup.h"
#include "app/viewer_usage.h"

int main(int argc, char** argv) {
    // A file size limit makes writes fail (EFBIG), which the image writers
    // report; by default the signal would end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Progress marks and messages must reach a pipe as they happen.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc >= 2) {
        if (std::optional<std::string> answer = commandLineAnswer(argv[1])) {
            std::fputs(answer->c_str(), stdout);
            return 0;
        }
    }
    return runViewer(argc, argv);
}

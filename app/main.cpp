#include <cstdio>

#include "app/startup.h"

int main(int argc, char** argv) {
    // Progress marks and messages must reach a pipe as they happen.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return runViewer(argc, argv);
}

#include "app/render_interrupt.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "output/temporary_file.h"

namespace {

std::atomic<int> received{0};

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void watchInterrupts() {
    static const sigset_t set = interruptSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            int expected = 0;
            if (received.compare_exchange_strong(expected, signal)) continue;
            // A second signal: the run did not stop soon enough.
            removeLiveTemporaries();
            std::fprintf(stderr, "vemo-render: %s again: stopped at once, temporary files removed\n",
                         signalName(signal));
            std::fflush(stderr);
            _exit(128 + signal);
        }
    }).detach();
}

int interruptSignal() {
    return received.load();
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

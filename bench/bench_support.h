// Timing, peak memory and console muting shared by the benchmark programs.
#pragma once

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Largest resident set of the process so far (ru_maxrss is in KiB on Linux).
inline double peakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024.0 / 1e6;
}

// Resident set now, from /proc (0 where it cannot be read).
inline double currentMemoryMB() {
    long pages = 0, resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(statm);
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The viewer's modules report every file they read; the figures would drown.
// Returns the saved stdout to hand to restoreStdout.
inline int muteStdout() {
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    return saved;
}

inline void restoreStdout(int saved) {
    fflush(stdout);
    if (saved < 0) return;
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

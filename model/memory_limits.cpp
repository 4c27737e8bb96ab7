#include "model/memory_limits.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

// MemAvailable of /proc/meminfo: free memory plus what the kernel can reclaim
// without swapping; a larger allocation would swap or meet the OOM killer.
static int64_t machineAvailable() {
    FILE* meminfo = std::fopen("/proc/meminfo", "r");
    if (!meminfo) return -1;
    int64_t bytes = -1;
    char line[256];
    while (std::fgets(line, sizeof line, meminfo)) {
        long long kilobytes = 0;
        if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1) {
            bytes = static_cast<int64_t>(kilobytes) * 1024;
            break;
        }
    }
    std::fclose(meminfo);
    return bytes;
}

// Room under RLIMIT_AS (prlimit --as, ulimit -v): the limit less the address
// space in use now.
static int64_t addressSpaceLeft() {
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const int64_t used = static_cast<int64_t>(pages) * sysconf(_SC_PAGESIZE);
    const int64_t cap = static_cast<int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX));
    return std::max<int64_t>(cap - used, 0);
}

static std::atomic<int64_t> cap{-1};

static int64_t leastKnown(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

int64_t availableMemoryBytes() {
    return leastKnown(leastKnown(machineAvailable(), addressSpaceLeft()), cap.load());
}

void capAvailableMemory(int64_t bytes) { cap.store(bytes < 0 ? -1 : bytes); }

int64_t memoryForDataBytes() {
    constexpr int64_t driverReserve = int64_t{192} << 20;
    const int64_t available = availableMemoryBytes();
    return available < 0 ? -1 : std::max<int64_t>(available - driverReserve, 0);
}

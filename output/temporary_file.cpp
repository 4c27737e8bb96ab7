#include "output/temporary_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The umask cannot be read without setting it (a race with other threads
// creating files), except from /proc.
mode_t currentUmask() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

}  // namespace

int createTemporaryBeside(const std::string& finalPath, std::string& temporaryPath, std::string& error) {
    const size_t slash = finalPath.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : finalPath.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    const std::string pattern = folder + "/." + name + ".tmp-XXXXXX";
    std::vector<char> buffer(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    fchmod(fd, 0666 & ~currentUmask());
    temporaryPath = buffer.data();
    return fd;
}

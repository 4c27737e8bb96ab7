/*
 * Makes temporary files beside their targets and renames finished ones over the target. A
 * mutex-guarded set records each temporary still on disk, so removeLiveTemporaries can delete them
 * all at once. writeThroughTemporary is the usual path: createTemporaryBeside registers a name,
 * the caller's writer fills the file, a rename or unlink follows, and settleTemporary unregisters
 * the name. replacementRefusal separately says whether a path may be replaced.
 */
#include "output/temporary_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards liveTemporaries, which the create, settle and remove-all functions may reach from
// different threads.
std::mutex liveMutex;
std::set<std::string> liveTemporaries;

// The umask cannot be read without setting it (a race with other threads
// creating files), except from /proc.
mode_t currentUmask() {
    // Stays 022 when /proc cannot be opened or has no Umask line.
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            // The value is read as octal, so "Umask: 0027" gives 027.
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
    // Example: "/a.png" has its slash at 0 and gives folder "/"; "out/a.png" gives "out"; "a.png"
    // gives ".".
    const std::string folder =
        slash == std::string::npos ? "." : finalPath.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    const std::string pattern = folder + "/." + name + ".tmp-XXXXXX";
    // mkstemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Example: with umask 022 the file gets 0644 instead of mkstemp's 0600; the fchmod result is
    // not checked.
    fchmod(fd, 0666 & ~currentUmask());
    temporaryPath = buffer.data();
    std::lock_guard<std::mutex> lock(liveMutex);
    liveTemporaries.insert(temporaryPath);
    return fd;
}

bool writeThroughTemporary(const std::string& path,
                           const std::function<bool(int fd, const std::string& temporary, std::string& why)>& write,
                           std::string& error) {
    std::string temporary, why;
    const int fd = createTemporaryBeside(path, temporary, why);
    bool ok = fd >= 0;
    if (ok) {
        ok = write(fd, temporary, why);
        // rename replaces path in one step, so a reader sees either the old file or the whole new
        // one.
        if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
            ok = false;
            why = std::strerror(errno);
        }
        // A failed write or rename removes the temporary; in either case its name then leaves the
        // live set.
        if (!ok) unlink(temporary.c_str());
        settleTemporary(temporary);
    }
    // When why is empty, for instance because write returned false without giving a reason, the
    // error is just "could not write <path>".
    if (!ok) error = "could not write " + path + (why.empty() ? std::string() : ": " + why);
    return ok;
}

void settleTemporary(const std::string& temporaryPath) {
    std::lock_guard<std::mutex> lock(liveMutex);
    liveTemporaries.erase(temporaryPath);
}

int removeLiveTemporaries() {
    std::lock_guard<std::mutex> lock(liveMutex);
    const int count = static_cast<int>(liveTemporaries.size());
    // unlink results are ignored; the returned count is of names held, not of files actually
    // removed.
    for (const std::string& path : liveTemporaries) unlink(path.c_str());
    liveTemporaries.clear();
    return count;
}

std::string replacementRefusal(const std::string& path) {
    struct stat info;
    // lstat does not follow a symbolic link, so the link itself is refused; a missing path gives
    // "", since it may be created.
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISLNK(info.st_mode)) return "is a symbolic link";
    if (S_ISFIFO(info.st_mode)) return "is a named pipe";
    if (S_ISDIR(info.st_mode)) return "is a folder";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "is a device";
    if (!S_ISREG(info.st_mode)) return "is no regular file";
    if (access(path.c_str(), W_OK) != 0) return "is not writable";
    return "";
}

#include "model/file_checks.h"
#include "model/messages.h"

#include <cstdio>

#include <sys/stat.h>

static bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool fileExists(const std::string& path) {
    if (!isRegularFile(path)) return false;
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    // A regular file that opens may still fail to read (a race with its
    // replacement by a folder, an I/O error).
    std::fgetc(file);
    bool readable = !std::ferror(file);
    std::fclose(file);
    return readable;
}

bool refuseSpecialFile(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return false;
    emitMessage(MessageKind::Problem, "file %s is no regular file: not opened\n", path.c_str());
    return true;
}

#include "readers/series_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char lowerAscii(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// -1, 0, 1 for the digit runs a[i..) and b[j..); moves i and j past them.
int compareNumbers(const std::string& a, size_t& i, const std::string& b, size_t& j) {
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1])) ++i;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1])) ++j;
    size_t endA = i, endB = j;
    while (endA < a.size() && isDigit(a[endA])) ++endA;
    while (endB < b.size() && isDigit(b[endB])) ++endB;
    int order = 0;
    if (endA - i != endB - j) order = endA - i < endB - j ? -1 : 1;
    else order = a.compare(i, endA - i, b, j, endB - j);
    i = endA;
    j = endB;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int naturalCompare(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (int order = compareNumbers(a, i, b, j)) return order;
            continue;
        }
        unsigned char ca = lowerAscii(a[i]), cb = lowerAscii(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool endsInTif(const std::string& name) {
    if (name.size() < 3) return false;
    const char* tail = name.c_str() + name.size() - 3;
    return lowerAscii(tail[0]) == 't' && lowerAscii(tail[1]) == 'i' && lowerAscii(tail[2]) == 'f';
}

}  // namespace

bool naturalLess(const std::string& a, const std::string& b) {
    int order = naturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

void sortNatural(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), naturalLess);
}

bool listSeriesFiles(const std::string& folder, SeriesOrder order, std::vector<std::string>& names,
                     std::string& error) {
    names.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = "cannot list folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!endsInTif(name)) continue;
        struct stat info {};
        const bool known = stat((folder + "/" + name).c_str(), &info) == 0;
        const bool kept = order == SeriesOrder::natural ? known && S_ISREG(info.st_mode)
                                                        : !(known && S_ISDIR(info.st_mode));
        if (kept) names.push_back(name);
    }
    closedir(dir);
    if (order == SeriesOrder::natural) sortNatural(names);
    return true;
}

std::vector<std::string> seriesEntriesLeftOut(const std::string& folder) {
    std::vector<std::string> leftOut;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return leftOut;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!endsInTif(name)) continue;
        struct stat info {};
        if (stat((folder + "/" + name).c_str(), &info) != 0) {
            leftOut.push_back(name + " cannot be read: " + std::strerror(errno));
            continue;
        }
        if (S_ISREG(info.st_mode)) continue;
        const char* kind = S_ISDIR(info.st_mode)                             ? "a folder"
                           : S_ISFIFO(info.st_mode)                          ? "a named pipe"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                             : "no regular file";
        leftOut.push_back(name + " is " + kind);
    }
    closedir(dir);
    sortNatural(leftOut);
    return leftOut;
}

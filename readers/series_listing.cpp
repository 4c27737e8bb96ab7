/*
 * Lists the entries of a folder whose names end in tif and orders names naturally: digit runs
 * compare as numbers, other characters as case-blind ASCII. listSeriesFiles either keeps regular
 * files sorted naturally, or keeps every entry not known to be a folder in the folder's own order.
 * seriesEntriesLeftOut reports the entries the natural listing passes over and why.
 */
#include "readers/series_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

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
    // Without leading zeros a longer run is the larger number: "10" against "9" gives 1.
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
            // Equal numbers, as in "a07" against "a7", go on to what follows them.
            if (int order = compareNumbers(a, i, b, j)) return order;
            continue;
        }
        unsigned char ca = lowerAscii(a[i]), cb = lowerAscii(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter comes first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool endsInTif(const std::string& name) {
    if (name.size() < 3) return false;
    const char* tail = name.c_str() + name.size() - 3;
    // Any name ending in these three letters matches, with or without a dot; ".tiff" does not.
    return lowerAscii(tail[0]) == 't' && lowerAscii(tail[1]) == 'i' && lowerAscii(tail[2]) == 'f';
}

// Calls take(name, status, error) for each entry of the folder whose name
// ends in tif, in the folder's own order; status follows links, error says
// why it could not be had. False, with error set, when the folder cannot be
// listed.
template <class Take>
bool forEachTif(const std::string& folder, std::error_code& error, const Take& take) {
    fs::directory_iterator entries(folder, error);
    if (error) return false;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (!endsInTif(name)) continue;
        std::error_code statusError;
        // Status follows links, so a link to a file counts as a file, and a broken link reports an
        // error.
        const fs::file_status status = fs::status(entries->path(), statusError);
        take(name, status, statusError);
    }
    return true;
}

}  // namespace

bool naturalLess(const std::string& a, const std::string& b) {
    int order = naturalCompare(a, b);
    // Ties of naturalCompare, such as "A" against "a" or "a07" against "a7", fall back to plain
    // string order. The ordering stays strict and the same on every run.
    return order != 0 ? order < 0 : a < b;
}

void sortNatural(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), naturalLess);
}

bool listSeriesFiles(const std::string& folder, SeriesOrder order, std::vector<std::string>& names,
                     std::string& error) {
    names.clear();
    std::error_code listError;
    const bool listed = forEachTif(folder, listError, [&](const std::string& name, fs::file_status status,
                                                           std::error_code statusError) {
        const bool known = !statusError;
        const bool kept = order == SeriesOrder::natural ? known && fs::is_regular_file(status)
                                                        : !(known && fs::is_directory(status));
        if (kept) names.push_back(name);
    });
    if (!listed) {
        error = "cannot list folder " + folder + ": " + listError.message();
        return false;
    }
    // The other order keeps the folder's own order unsorted.
    if (order == SeriesOrder::natural) sortNatural(names);
    return true;
}

std::vector<std::string> seriesEntriesLeftOut(const std::string& folder) {
    std::vector<std::string> leftOut;
    std::error_code listError;
    forEachTif(folder, listError, [&](const std::string& name, fs::file_status status, std::error_code statusError) {
        if (statusError) {
            leftOut.push_back(name + " cannot be read: " + statusError.message());
            return;
        }
        if (fs::is_regular_file(status)) return;
        // Regular files are returned above and never reported; every other kind gets one line
        // naming what it is.
        const char* kind = fs::is_directory(status)                                      ? "a folder"
                           : fs::is_fifo(status)                                         ? "a named pipe"
                           : fs::is_character_file(status) || fs::is_block_file(status) ? "a device"
                                                                                          : "no regular file";
        leftOut.push_back(name + " is " + kind);
    });
    // A folder that cannot be listed gives an empty list here, with no line for it.
    sortNatural(leftOut);
    return leftOut;
}

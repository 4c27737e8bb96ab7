// The files of a result series and their order.
#pragma once

#include <string>
#include <vector>

// Natural order of file names: runs of ASCII digits compare as whole numbers
// (depth_2 before depth_10, any length, no overflow; leading zeros do not
// count), everything else byte by byte ignoring ASCII case. Names that are
// still equal (Depth_1 and depth_01) are ordered by their plain bytes, so the
// order never depends on the order they were listed in. Digits are whole
// numbers only: "1.5" sorts before "1.10".
bool naturalLess(const std::string& a, const std::string& b);

// Sorts names into natural order.
void sortNatural(std::vector<std::string>& names);

// The two orders a result series is taken in, side by side. Both keep the
// names whose lower-case form ends in "tif" (".TIF" yes, ".tiff" no).
enum class SeriesOrder {
    // Key n's batch shots: the order the system lists the folder in, every
    // entry that is not a folder (symbolic links count by what they point
    // to). A pipe or device is kept: the raster reader refuses it with a line
    // and the batch writes that file's image all the same.
    directory,
    // Stepping and its read-ahead, the envelope, the hydrograph, series
    // ranges and vemo-render: natural order, regular files only (reading a
    // pipe would wait for ever).
    natural,
};

// The names (without folder) of the series files of `folder` in `order`.
// False with a one-line `error` (and no names) when the folder cannot be read.
bool listSeriesFiles(const std::string& folder, SeriesOrder order, std::vector<std::string>& names,
                     std::string& error);

// What the natural order leaves out of `folder` although the name ends in
// "tif": one "<name> is a named pipe" ("a folder", "a device", "no regular
// file") or "<name> cannot be read: <why>" (a link to nothing) per entry, in
// natural order. Empty when there is none or the folder cannot be read.
std::vector<std::string> seriesEntriesLeftOut(const std::string& folder);

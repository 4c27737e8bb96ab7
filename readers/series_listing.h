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

// The names (without folder) of the regular files of `folder` (symbolic
// links count by what they point to) whose lower-case name ends in "tif"
// (".TIF" yes, ".tiff" no), in natural order. Folders, pipes and other
// special files are left out: reading a pipe would wait for ever.
// False with a one-line `error` when the folder cannot be read.
bool listSeriesFiles(const std::string& folder, std::vector<std::string>& names, std::string& error);

// What listSeriesFiles leaves out of `folder` although the name ends in
// "tif": one "<name> is a named pipe" ("a folder", "a device", "no regular
// file") or "<name> cannot be read: <why>" (a link to nothing) per entry, in
// natural order. Empty when there is none or the folder cannot be read.
std::vector<std::string> seriesEntriesLeftOut(const std::string& folder);

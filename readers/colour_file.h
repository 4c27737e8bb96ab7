// Colour files in the text format of `gdaldem color-relief`: one entry a line,
// "value R G B [A]", turned into a ColourRamp once the value range is known.
//
// Format: fields are separated by any run of spaces, tabs, commas and colons
// ("2500 235:220:175" is one entry). The value is a number, a percentage of
// the layer's range ("50%": 0% = min, 100% = max), or "nv" (any case) for the
// no-data colour. The colour is three or four integers 0..255 (red, green,
// blue, alpha) or one of the names black, white, red, green, blue, yellow,
// cyan, magenta, grey/gray, orange, aqua, indigo, violet/purple, brown, with
// an optional alpha after it. '#' starts a comment to the end of the line;
// blank lines are skipped; CR LF line ends are read as LF. Entries may come
// in any order. Alpha is kept only for no-data: alpha 0 there means the
// no-data cells are not drawn; the ramp itself is opaque.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/colour_ramp.h"

struct ColourEntry {
    double value = 0;      // a number, or a percentage when isPercent
    bool isPercent = false;
    Rgb colour;
};

struct ColourTable {
    std::vector<ColourEntry> entries;  // in file order
    bool hasNoData = false;
    Rgb noDataColour;
    bool noDataTransparent = false;  // "nv" with alpha 0
};

// A table, or an error message naming the file (and line, where one is to
// blame): "<file> line 3: ...", "<file>: only one colour entry ...".
struct ColourFileResult {
    std::optional<ColourTable> table;
    std::string error;
};

// Reads and checks a colour file. A table needs at least two value entries
// (an "nv" line does not count).
ColourFileResult readColourFile(const std::string& path);

// The same for text already in memory; name stands for the file in messages.
ColourFileResult parseColourText(const std::string& text, const std::string& name);

// The table as 256 entries over [min, max] (for rampColour with the same min
// and max): percentages become min + p / 100 x (max - min); between two
// entries colours are interpolated linearly in RGB, outside them the nearest
// end entry's colour is kept. Entry i stands for min + i / 255 x (max - min);
// with min == max every entry is the colour at min. Where two entries share a
// value (a step), the value itself takes the lower entry's colour.
ColourRamp resolveColourTable(const ColourTable& table, double min, double max);

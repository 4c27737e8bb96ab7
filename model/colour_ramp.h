// The colour-by-value record shared by the scene style (names), the colour
// file reader (which builds ramps) and the geometry (which looks values up).
// Lookup and the built-in tables: geometry/colour_ramp.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// 256 colours over the unit interval of a value range given at lookup time
// (entry 0 = the low end, 255 = the high end), so one ramp serves every layer
// and every frame of a series.
struct ColourRamp {
    std::string name;
    std::array<Rgb, 256> entries{};
    // Cells without a value (NaN) take noDataColour, or are left out of the
    // drawing altogether when noDataTransparent is set.
    Rgb noDataColour{0, 0, 0};
    bool noDataTransparent = true;
};

// Names of the built-in ramps, in the order messages list them. The scene
// style checks names against it without loading a table.
inline std::vector<std::string> builtInRampNames() { return {"viridis", "depth", "diverging", "elevation"}; }

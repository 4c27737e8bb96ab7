// The one no-data test every layer uses. A NaN cell is never a value to draw
// (NaN compares unequal to everything, its own no-data value included), and
// two NaN no-data values mark the same cells.
#pragma once

#include <cmath>

// True when the cell holds no value: it is NaN, or it equals the no-data value.
inline bool isNoData(float value, double noData) {
    return std::isnan(value) || static_cast<double>(value) == noData;
}

// True when two no-data values mark the same cells (both NaN, or equal).
inline bool sameNoData(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

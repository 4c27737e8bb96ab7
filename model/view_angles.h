// The view's pitch, as the "angles" line and --angles give it (degrees,
// reduced modulo 360).
#pragma once

#include <cmath>

// Beyond straight up or down the frame turns upside down: a pitch outside
// -90..90 and not one of its equals 270..360 or -360..-270. A NaN pitch is
// left as written.
inline bool upsideDownPitch(double pitch) { return std::fabs(pitch) > 90 && std::fabs(pitch) < 270; }

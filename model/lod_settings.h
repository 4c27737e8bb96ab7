// The opt-in level-of-detail mode for grids (scene keyword "lod [err]",
// vemo-render --lod [ERR]).
#pragma once

#include <cmath>
#include <cstddef>

struct LodSettings {
    bool enabled = false;
    double maxPixelError = 1;              // on-screen height error a tile may have
    size_t cacheBytes = size_t{1} << 30;   // tile samples kept in memory
    // Shows the building of a raster's overviews (GDALProgressFunc's shape;
    // returning 0 stops it); set by the program, none in tests.
    int (*overviewProgress)(double done, const char* message, void* arg) = nullptr;
    void* overviewProgressArg = nullptr;
};

// The pixel error a "lod" word asks for: a positive finite number, else the default 1.
inline double lodPixelErrorOf(double given) { return std::isfinite(given) && given > 0 ? given : 1.0; }

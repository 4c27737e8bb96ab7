// The probe: the point of the nearest drawn surface under a window pixel,
// and the one console line with every layer's value there.
#pragma once

#include <string>

#include "model/context.h"

struct ProbePick {
    bool hit = false;
    double x = 0, y = 0;  // absolute map coordinates
    double z = 0;
};

// Casts the ray of window pixel (px, py) (py from the top) with the
// viewer's projection and camera, and returns the nearest point where it
// meets a drawn grid cell (inside the last geometry window, grids in display
// mode 0 left out) or a drawn mesh triangle (geometry/ray_pick.h).
ProbePick pickAtPixel(const ViewerContext& ctx, int px, int py);

// "probe x <x> y <y>: <grid> <value>; ...": for every grid its value at the
// absolute point, add grids with their file's own value and the stacked
// height ("<grid> <own> stacked <height>"); for every vector field
// "<u file> u <u> v <v> speed <speed>"; for every mesh_result layer
// "<file> <quantity> <value>" at its step (app/mesh_result_products.h).
// No-data values print as "no-data",
// a layer without a cell there as "outside". Grids are named by their path.
// When no grid or vector field holds the point the line ends in
// "outside every grid".
std::string probeLine(const ViewerContext& ctx, double x, double y);

// A view that finds the data: the camera placed, at its own heading and
// pitch, so that the grids (or the cells of the series that are ever wet)
// fill the frame, and the geometry window placed on them.
#pragma once

#include <string>
#include <vector>

#include "geometry/view_fit.h"
#include "model/context.h"

enum class FitTarget {
    grids,  // every grid with cells, every file of the first tif_dir, every mesh and mesh result
    wet,    // the cells of the first tif_dir ever above its threshold; without a tif_dir, the
            // nodes and faces of the mesh results' water layers ever deeper than theirs
};

// The box to fit, as drawn: cell centres of the target in x and y; in z the
// heights of the grids (over the wet rectangle for `wet`, where their cells
// are in memory) and, for `wet`, the greatest wet value stacked on them, with
// the scene's exaggeration. False with a one-line error when there is
// nothing to fit. `skipped` gets one line per series file left out.
bool dataViewBox(const ViewerContext& ctx, FitTarget target, ViewBox& box, std::string& error,
                 std::vector<std::string>& skipped);

// Moves the camera to the fit of the box at the camera's heading and pitch
// for the view's size; builds the grids drawn in the window and the vector
// fields in a window centred on the box, held there while the camera stays;
// moves the far plane out when the box reaches beyond it. Needs the scene's
// GL context. False (nothing changed) with a one-line error.
bool fitViewToData(ViewerContext& ctx, FitTarget target, std::string& error, std::vector<std::string>& skipped);

// Key f: the fit of the grids at the camera's heading and pitch; a line on
// standard output when there is nothing to fit, one per series file left out.
void fitViewByKey(ViewerContext& ctx);

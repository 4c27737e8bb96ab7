// Playing a series along a camera path: which file and which point of the
// path every frame shows, and the scene state that must depend on nothing
// but that point, so that any frame drawn alone (a --part) is the frame a
// whole run draws.
#pragma once

#include <string>
#include <vector>

#include "geometry/camera_path.h"
#include "model/context.h"
#include "model/scene_setup.h"

// Frame `frame` (from 0) of a run with `perStep` frames per series file:
// file frame / perStep (from 0), and its key on the path, the 1-based step
// with the frame's share of the way to the next (step 3, second of four
// frames: 3.25). The series value is held between files. With the files'
// times (seconds, one per file in series order; for a path with time keys)
// the key is the time, the same share of the way to the next file's time
// (after the last file, of the interval before it).
struct PathFrame {
    long long file = 0;
    double key = 1;
};
PathFrame pathFrame(long long frame, int perStep, const std::vector<double>* fileSeconds = nullptr);

// "frame_000042.png" for frame 41: the images of a run with several frames
// per step, numbered from 1 over the whole run.
std::string pathFrameName(long long frame);

// The geometry window for a camera at map x, y: the usual window size, its
// centre on a lattice a quarter of the side apart, so it moves only when the
// camera has moved about as far as the viewer's re-centring asks, and is the
// same whichever frames came before.
WindowSquare pathWindowAt(const ViewerContext& ctx, double x, double y);

// The window for the camera pose at `key`.
WindowSquare pathWindowAtKey(const ViewerContext& ctx, double key);

// Puts the camera at the path's pose for `key` (map coordinates made
// relative to the scene origin).
void placeOnPath(ViewerContext& ctx, double key);

// What the highest point of a frame is taken from: the scene as prepared and
// the whole extent of its fixed grids and vector fields, measured once.
struct PathTop {
    double fixed = -1e300;
};
PathTop measurePathTop(const ViewerContext& ctx);

// Per frame: the window follows the camera (every grid drawn in a window and
// every vector field rebuilt there when the lattice window changed), and the
// scene's top is `fixed` with the series grid's highest value, so the near
// plane does not depend on which frames were drawn before. Needs the GL context.
void followPath(ViewerContext& ctx, const PathTop& top, double seriesTop);

// The highest value of a grid's cells (no-data left out); -1e300 for none.
double highestValue(const GridLayer& grid);

// The terrain height drawn under the absolute map point: of the grids not
// stacked on another whose cells are in memory, interpolated between the
// cell centres around it (the highest where several grids hold it), with the
// view's exaggeration; NaN where none holds it.
double drawnGroundAt(const ViewerContext& ctx, double x, double y);

// One line naming the keyframes of the path, and the steps (from 1) of the
// frames [begin, end) with `perStep` frames per step (with the files' times
// for a path keyed by time), at which the camera stands below the drawn
// terrain; "" when it never does.
std::string pathBelowGround(const ViewerContext& ctx, long long begin, long long end, int perStep,
                            const std::vector<double>* fileSeconds);

// Where the camera is at any key of a camera path: positions on a C1 cubic
// Hermite curve through the keyframes (tangents from the neighbouring
// keyframes, weighted by their key spacing, so the curve is smooth in the
// key itself and the camera's speed does not jump at a keyframe), heading
// the same way along the shorter turn, pitch the same way but kept within
// -90..90. Keys outside the path hold the first or last keyframe.
#pragma once

#include "model/camera_path.h"

struct CameraPose {
    double x = 0, y = 0, z = 0;
    double heading = 0, pitch = 0;  // heading in [0, 360)
};

// The pose at `key`; exactly the keyframe's values at a keyframe's key. Needs
// at least one keyframe.
CameraPose cameraPoseAt(const CameraPath& path, double key);

// The signed turn from `from` to `to` degrees along the shorter way, in
// (-180, 180].
double shorterTurn(double from, double to);

// A camera path: keyframes of the camera keyed to the series, read from a
// path file (readers/camera_path_file.h) and followed while the series
// plays (geometry/camera_path.h).
#pragma once

#include <string>
#include <vector>

// One keyframe: where the camera is (map coordinates, z absolute) and where
// it looks (degrees, heading clockwise from north in [0, 360), pitch
// positive upwards) at a key of the series.
struct CameraKeyframe {
    double key = 0;  // the 1-based step of the series, or with time keys its time in seconds
    double x = 0, y = 0, z = 0;
    double heading = 0, pitch = 0;
};

struct CameraPath {
    std::string file;                      // as named by camera_path or --camera-path; empty: none
    bool timeKeys = false;                 // "keys time": keys are seconds of series time, not steps
    std::vector<CameraKeyframe> keyframes;  // keys strictly increasing; empty when the file failed
};

// A path was named and read: the camera follows it.
inline bool followsPath(const CameraPath& path) { return !path.keyframes.empty(); }

// Camera path files: plain text, one keyframe a line
// "step x y z heading pitch", '#' starting a comment, blank lines skipped.
#pragma once

#include <string>

#include "model/camera_path.h"

// Parses the text of a path file. A line "keys step" (the default) or "keys
// time" before the first keyframe says what the keys count: steps of the
// series from 1, or seconds of series time after its origin. Keys must increase strictly; every line
// holds exactly six finite numbers, the pitch within -90..90; headings are
// taken modulo 360 into [0, 360). On the first malformed line returns false
// with one line "camera path <name> line N: <what>" in error; a file without
// keyframes is refused as well. `path.file` is set to name either way.
bool parseCameraPathText(const std::string& text, const std::string& name, CameraPath& path, std::string& error);

// Reads and parses the file; a missing file, a pipe or device, or a line
// longer than 1 MB is refused with one line in error.
bool readCameraPathFile(const std::string& file, CameraPath& path, std::string& error);

// Fuzz target: camera path files and the poses along a path. The input is
// the file's text, parsed as text and read as a file; a path that is taken
// is followed at its keyframes and between them. Checks that text and file
// agree, that errors are one line naming the file, that a taken path keeps
// the documented ranges, and that every pose is a camera one can look
// through: the keyframe itself at its key, headings in [0, 360), pitches
// within -90..90.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "geometry/camera_path.h"
#include "readers/camera_path_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string filePath;

bool samePose(const CameraPose& pose, const CameraKeyframe& k) {
    return pose.x == k.x && pose.y == k.y && pose.z == k.z && pose.heading == k.heading && pose.pitch == k.pitch;
}

// Keys and values where the curve's arithmetic cannot overflow.
bool moderate(const CameraPath& path) {
    const std::vector<CameraKeyframe>& k = path.keyframes;
    for (size_t i = 0; i < k.size(); ++i) {
        for (double v : {k[i].key, k[i].x, k[i].y, k[i].z})
            if (std::fabs(v) > 1e9) return false;
        if (i > 0 && k[i].key - k[i - 1].key < 1e-6) return false;
    }
    return true;
}

void checkPose(const CameraPath& path, double key, bool finite) {
    const CameraPose pose = cameraPoseAt(path, key);
    FUZZ_CHECK(!(pose.pitch < -90 || pose.pitch > 90), "pitch %.17g at key %.17g", pose.pitch, key);
    if (!finite) return;
    FUZZ_CHECK(std::isfinite(pose.x) && std::isfinite(pose.y) && std::isfinite(pose.z) &&
                   std::isfinite(pose.pitch),
               "pose at key %.17g not finite", key);
    FUZZ_CHECK(pose.heading >= 0 && pose.heading < 360, "heading %.17g at key %.17g", pose.heading, key);
    if (path.keyframes.size() == 2) {
        // Two keyframes: the pitch moves straight from one to the other.
        const double a = path.keyframes[0].pitch, b = path.keyframes[1].pitch;
        FUZZ_CHECK(pose.pitch >= std::min(a, b) - 1e-9 && pose.pitch <= std::max(a, b) + 1e-9,
                   "pitch %.17g between %g and %g", pose.pitch, a, b);
    }
}

void checkPath(const CameraPath& path) {
    const std::vector<CameraKeyframe>& k = path.keyframes;
    FUZZ_CHECK(!k.empty(), "a taken path without keyframes");
    for (size_t i = 0; i < k.size(); ++i) {
        FUZZ_CHECK(std::isfinite(k[i].key) && std::isfinite(k[i].x) && std::isfinite(k[i].y) &&
                       std::isfinite(k[i].z),
                   "keyframe %zu not finite", i);
        FUZZ_CHECK(k[i].heading >= 0 && k[i].heading < 360, "heading %.17g", k[i].heading);
        FUZZ_CHECK(k[i].pitch >= -90 && k[i].pitch <= 90, "pitch %.17g", k[i].pitch);
        FUZZ_CHECK(i == 0 || k[i].key > k[i - 1].key, "keys %zu and %zu do not increase", i - 1, i);
    }
    const bool finite = moderate(path);
    for (size_t i = 0; i < k.size(); ++i) {
        FUZZ_CHECK(samePose(cameraPoseAt(path, k[i].key), k[i]), "pose at keyframe %zu", i);
        if (i + 1 < k.size())
            for (double t : {0.1, 0.25, 0.5, 0.75, 0.9}) checkPose(path, k[i].key + t * (k[i + 1].key - k[i].key), finite);
    }
    checkPose(path, k.front().key - 1, finite);
    checkPose(path, k.back().key + 1, finite);
}

bool samePath(const CameraPath& a, const CameraPath& b) {
    if (a.timeKeys != b.timeKeys || a.keyframes.size() != b.keyframes.size()) return false;
    for (size_t i = 0; i < a.keyframes.size(); ++i) {
        const CameraKeyframe &p = a.keyframes[i], &q = b.keyframes[i];
        if (p.key != q.key || p.x != q.x || p.y != q.y || p.z != q.z || p.heading != q.heading ||
            p.pitch != q.pitch)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    filePath = scratchFolder() + "/path.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CameraPath path;
    std::string error;
    const bool taken = parseCameraPathText(text, "p.txt", path, error);
    FUZZ_CHECK(path.file == "p.txt", "file name \"%s\"", path.file.c_str());
    if (taken) {
        FUZZ_CHECK(error.empty(), "taken with an error: %s", error.c_str());
        checkPath(path);
    } else {
        FUZZ_CHECK(error.rfind("camera path p.txt ", 0) == 0 && error.find('\n') == std::string::npos,
                   "error \"%s\"", error.c_str());
        FUZZ_CHECK(path.keyframes.empty(), "refused with keyframes");
    }

    // The file reads as its text (lines of 1 MB or more aside).
    writeFileBytes(filePath, data, size);
    CameraPath read;
    std::string readError;
    const bool readTaken = readCameraPathFile(filePath, read, readError);
    FUZZ_CHECK(read.file == filePath, "file name \"%s\"", read.file.c_str());
    FUZZ_CHECK(readTaken == taken && samePath(read, path), "file and text differ: %s | %s", readError.c_str(),
               error.c_str());
    if (!taken) {
        const std::string what = error.substr(std::string("camera path p.txt").size());
        FUZZ_CHECK(readError == "camera path " + filePath + what, "file error \"%s\", text error \"%s\"",
                   readError.c_str(), error.c_str());
    }
    return 0;
}

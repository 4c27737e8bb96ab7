/*
 * Formats the camera as pasteable "pos" and "angles" lines in map coordinates. It also picks the
 * first unused view file name in the out_dir, and prints the lines and saves them there for key v.
 */
#include "app/view_lines.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <sys/stat.h>

#include "model/view_angles.h"
#include "output/text_file.h"

namespace {

// %.17g gives enough significant digits for any double to be read back exactly.
std::string exact(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

std::string viewSceneLines(const Camera& camera, double sceneOriginX, double sceneOriginY) {
    double x = camera.x + sceneOriginX, y = camera.y + sceneOriginY, z = camera.z;
    // The value moves one representable step toward zero, so the pasted line is not read as "no
    // position".
    if (x == -1) x = std::nextafter(x, 0.0);
    if (y == -1) y = std::nextafter(y, 0.0);
    // z = 0 becomes the smallest positive normal double, which keeps it from meaning "on the
    // highest point".
    if (z == 0) z = std::numeric_limits<double>::min();
    return "pos " + exact(x) + " " + exact(y) + " " + exact(z) + "\nangles " + exact(camera.heading) + " " +
           exact(camera.pitch) + "\n";
}

std::string nextViewPath(const std::string& outDir) {
    for (long long n = 0;; ++n) {
        const std::string path = outDir + "/view_" + std::to_string(n) + ".txt";
        struct stat info;
        // lstat counts a dangling symlink as a taken name; the loop ends at the first name where
        // lstat fails.
        if (lstat(path.c_str(), &info) != 0) return path;
    }
}

void reportView(const ViewerContext& ctx) {
    const std::string lines = viewSceneLines(ctx.camera, ctx.sceneOriginX, ctx.sceneOriginY);
    std::fputs(lines.c_str(), stdout);
    // The mouse may tilt the view past straight up or down; an angles line
    // and --angles take no such pitch.
    if (upsideDownPitch(std::fmod(ctx.camera.pitch, 360.0)))
        std::printf("view upside down: the pitch is outside -90..90, which an angles line and --angles refuse\n");
    if (ctx.layers.outDirs.empty()) {
        std::printf("view not written to a file: the scene has no out_dir\n");
    } else {
        const std::string path = nextViewPath(ctx.layers.outDirs[0]);
        std::string error;
        if (writeWholeTextFile(path, lines, error)) std::printf("view written to %s\n", path.c_str());
        else std::printf("%s\n", error.c_str());
    }
    std::fflush(stdout);
}

/*
 * Applies the key and mouse actions that change layer display modes, the active layer and the
 * camera, and picks a free screenshot name. Each layer kind cycles an integer displayMode and
 * derives its show flags from it; the set functions reuse the cycle by starting one mode below the
 * target. The active-layer cycle walks grids, then meshes, then vector layers, and wraps to the
 * next kind that has layers.
 */
#include "app/navigation.h"

#include <sys/stat.h>

#include "render/frame.h"

void cycleGridMode(GridLayer& grid) {
    // Seven grid modes: 0 sets no show flag, 1 points, 2 row lines, 3 column lines, 4 both line
    // kinds, 5 triangles, 6 quads.
    grid.displayMode = (grid.displayMode + 1) % 7;
    // A negative start is brought into range: setGridMode with mode -5 gives -5 here, which
    // becomes 2.
    if (grid.displayMode < 0) grid.displayMode += 7;
    int mode = grid.displayMode;
    grid.showPoints = mode == 1;
    grid.showRowLines = mode == 2 || mode == 4;
    grid.showColumnLines = mode == 3 || mode == 4;
    grid.showTriangles = mode == 5;
    grid.showQuads = mode == 6;
}

void cycleMeshMode(MeshLayer& mesh) {
    // Four mesh modes: 0 sets no show flag, 1 points, 2 wireframe, 3 surface.
    mesh.displayMode = (mesh.displayMode + 1) % 4;
    if (mesh.displayMode < 0) mesh.displayMode += 4;
    mesh.showPoints = mesh.displayMode == 1;
    mesh.showWireframe = mesh.displayMode == 2;
    mesh.showSurface = mesh.displayMode == 3;
}

void cycleVectorMode(VectorLayer& layer) {
    layer.displayMode += 1;
    if (layer.hasPoints) {
        layer.displayMode %= 2;
        if (layer.displayMode == 0) {
            layer.showPoints = true;
            layer.showLines = false;
        }
    }
    // With lines, mode 1 shows points and mode 2 shows lines; mode 0 sets neither flag.
    if (layer.hasLines) {
        layer.displayMode %= 3;
        layer.showPoints = layer.displayMode == 1;
        layer.showLines = layer.displayMode == 2;
    }
}

void setGridMode(GridLayer& grid, int mode) {
    // Starting one below the target makes the cycle land on it; for grids mode 7 wraps around to
    // 0.
    grid.displayMode = mode - 1;
    cycleGridMode(grid);
}

void setMeshMode(MeshLayer& mesh, int mode) {
    mesh.displayMode = mode - 1;
    cycleMeshMode(mesh);
}

void setVectorMode(VectorLayer& layer, int mode) {
    layer.displayMode = mode - 1;
    cycleVectorMode(layer);
}

void cycleActiveLayerMode(ViewerContext& ctx) {
    const int index = ctx.view.activeLayerIndex;
    switch (ctx.view.activeLayerKind) {
    case kindGrid: cycleGridMode(ctx.layers.grids[index]); break;
    case kindMesh: cycleMeshMode(ctx.layers.meshes[index]); break;
    case kindVector: cycleVectorMode(ctx.layers.vectors[index]); break;
    default: break;
    }
}

ActiveLayer nextActiveLayer(ActiveLayer current, int gridCount, int meshCount, int vectorCount) {
    switch (current.kind) {
    case kindGrid:
        if (current.index < gridCount - 1) return {kindGrid, current.index + 1};
        if (meshCount > 0) return {kindMesh, 0};
        if (vectorCount > 0) return {kindVector, 0};
        // Without meshes or vector layers the last grid wraps to grid 0; a kind with no layers
        // returns index 0 of itself.
        return {kindGrid, 0};
    case kindMesh:
        if (current.index < meshCount - 1) return {kindMesh, current.index + 1};
        if (vectorCount > 0) return {kindVector, 0};
        if (gridCount > 0) return {kindGrid, 0};
        return {kindMesh, 0};
    case kindVector:
        if (current.index < vectorCount - 1) return {kindVector, current.index + 1};
        if (gridCount > 0) return {kindGrid, 0};
        if (meshCount > 0) return {kindMesh, 0};
        return {kindVector, 0};
    default:
        // Any other kind, such as no active layer, is returned unchanged.
        return current;
    }
}

void moveCamera(Camera& camera, CameraMove move) {
    float look[3];
    computeLookVector(camera.heading, camera.pitch, look);
    // Each move covers moveStep / 100 along the look vector: moveStep 50 with a look of (1, 0, 0)
    // moves x by 0.5.
    const double s = camera.moveStep;
    const double lx = look[0], ly = look[1], lz = look[2];
    switch (move) {
    case CameraMove::forward:
        camera.x += lx * s / 100;
        camera.y += ly * s / 100;
        camera.z += lz * s / 100;
        break;
    case CameraMove::backward:
        camera.x -= lx * s / 100;
        camera.y -= ly * s / 100;
        camera.z -= lz * s / 100;
        break;
    case CameraMove::left:
        // Sideways moves use the look vector's horizontal part turned a quarter turn, (-ly, lx)
        // for left, so z stays unchanged.
        camera.x -= ly * s / 100;
        camera.y += lx * s / 100;
        break;
    case CameraMove::right:
        camera.x += ly * s / 100;
        camera.y -= lx * s / 100;
        break;
    }
}

std::string nextScreenshotPath(const std::string& outDir, int& counter) {
    for (;;) {
        std::string path = outDir + "/screenshot_" + std::to_string(counter) + ".png";
        // The counter moves past every name tried, the returned one included, so the next call
        // starts at a fresh number.
        ++counter;
        // Anything under the name counts, even a file nobody may read.
        struct stat info;
        // lstat looks at a link itself, so even a dangling link keeps its name taken.
        if (lstat(path.c_str(), &info) != 0) return path;
    }
}

// What keys and mouse do to the context, apart from the window: display-mode
// cycles, the active-layer cycle, camera moves, screenshot names.
#pragma once

#include <string>

#include "model/context.h"

// Advance the record's display mode by one and set its show flags.
void cycleGridMode(GridLayer& grid);
void cycleMeshMode(MeshLayer& mesh);
void cycleVectorMode(VectorLayer& layer);

// Set the mode the o key would reach from mode 0 (the scene's "mode" line).
void setGridMode(GridLayer& grid, int mode);
void setMeshMode(MeshLayer& mesh, int mode);
void setVectorMode(VectorLayer& layer, int mode);

// The o key: the active layer's mode cycle; nothing without an active layer.
void cycleActiveLayerMode(ViewerContext& ctx);

// Next (kind, index) of the active-layer cycle: grids, meshes, vector layers.
struct ActiveLayer {
    int kind;
    int index;
};
ActiveLayer nextActiveLayer(ActiveLayer current, int gridCount, int meshCount, int vectorCount);

// Arrow keys: forwards and backwards along the view direction of the camera's
// heading and pitch, sideways in the horizontal plane.
enum class CameraMove { forward, backward, left, right };
void moveCamera(Camera& camera, CameraMove move);

// Key m: the first free "<out_dir>/screenshot_N.png", advancing the counter
// past every name tried.
std::string nextScreenshotPath(const std::string& outDir, int& counter);

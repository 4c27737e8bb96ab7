// Keyboard and mouse navigation, display modes, re-centring of the geometry.
#pragma once

#include <string>
#include <vector>

#include "app/layers.h"

// GLUT callbacks.
void keyboard(unsigned char key, int x, int y);
void specialKey(int key, int x, int y);
void mouseButton(int button, int state, int x, int y);
void mouseMotion(int x, int y);
void reshape(int width, int height);

// What the re-centring would rebuild: nothing while the camera is within a
// quarter of the window side of the last window's centre; otherwise the grids
// whose extent contains the camera (and every vector field) in a new window.
struct RecentrePlan {
    bool rebuild = false;
    double x0 = 0, y0 = 0, side = 0;
    std::vector<size_t> grids;
};
RecentrePlan planRecentre();

// Rebuilds grids under the camera and every vector field once the camera has
// moved more than a quarter of the window side from the last window's centre.
void recentreGeometry();

// Advance the record's display mode by one and set its show flags.
void cycleGridMode(GridLayer& grid);
void cycleMeshMode(MeshLayer& mesh);
void cycleVectorMode(VectorLayer& layer);

// Next (kind, index) of the active-layer cycle: grids, meshes, vector layers.
struct ActiveLayer {
    int kind;
    int index;
};
ActiveLayer nextActiveLayer(ActiveLayer current, int gridCount, int meshCount, int vectorCount);

// Applies one arrow key (GLUT code) to the camera using the last look vector.
void moveCamera(int specialKeyCode);

// Key m: the first free "<out_dir>/screenshot_N.png", advancing the counter
// past every name tried.
std::string nextScreenshotPath(const std::string& outDir, int& counter);

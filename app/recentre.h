// Re-centring: the geometry window follows the camera.
#pragma once

#include <cstddef>
#include <vector>

#include "model/context.h"
#include "model/scene_setup.h"

// What the re-centring would rebuild: nothing while the camera is within a
// quarter of the window side of the last window's centre; otherwise the grids
// whose extent contains the camera (and every vector field) in a new window.
struct RecentrePlan {
    bool rebuild = false;
    WindowSquare square;
    std::vector<size_t> grids;
};
RecentrePlan planRecentre(const ViewerContext& ctx);

// Carries out the plan: rebuilds the planned grids and every vector field in
// the new window and moves the window origin there. Needs a GL context.
void recentreGeometry(ViewerContext& ctx);

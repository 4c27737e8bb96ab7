#include "app/lod_tile_watch.h"

#include <GL/freeglut.h>

#include "render/lod_terrain_draw.h"

namespace {

// How often arrivals are looked for: often enough that tiles appear as they
// come, rare enough to cost nothing.
constexpr unsigned kLookEveryMs = 30;

bool timerSet = false;

void look(int) {
    timerSet = false;
    if (glutGetWindow() == 0) return;
    auto* ctx = static_cast<ViewerContext*>(glutGetWindowData());
    if (!ctx) return;
    // The frame takes the arrivals and sets the timer again while more are due.
    if (lodTilesArrived(*ctx)) {
        glutPostRedisplay();
        return;
    }
    watchLodTiles(*ctx);
}

}  // namespace

void watchLodTiles(ViewerContext& ctx) {
    if (timerSet || !ctx.lod.enabled || !lodTilesPending(ctx)) return;
    timerSet = true;
    glutTimerFunc(kLookEveryMs, look, 0);
}

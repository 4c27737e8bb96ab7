#include "app/window_frame.h"

#include <string>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/frame_time_log.h"
#include "app/lod_tile_watch.h"
#include "app/viewer_session.h"
#include "render/frame.h"
#include "render/lod_terrain_draw.h"
#include "render/lod_water_draw.h"
#include "render/map_furniture_draw.h"

static void bitmapText(const std::string& text) {
    for (unsigned char c : text) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, c);
}

void displayInWindow(ViewerContext& ctx) {
    const FrameTimer timer = startFrameTimer();
    // Later, tiles on their way: coarser ones stand in.
    refreshLodTerrain(ctx, ctx.view.windowHeight, !ctx.lod.firstFrameDrawn);
    refreshLodWater(ctx);  // on the tiles just chosen
    ctx.lod.firstFrameDrawn = true;
    const bool complete = !lodTilesPending(ctx);  // the refresh asked for whatever the view lacks
    drawFrame(ctx, bitmapText);
    drawWindowFurniture(ctx);
    drawSessionOverlay(ctx, bitmapText);
    glutSwapBuffers();
    logFrameTime(timer, complete);
    watchLodTiles(ctx);
}

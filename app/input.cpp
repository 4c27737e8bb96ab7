#include "app/input.h"


#include <string>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/frame_time_log.h"
#include "app/key_table.h"
#include "app/lod_tile_watch.h"
#include "app/recentre.h"
#include "app/viewer_session.h"
#include "render/frame.h"
#include "render/gl_buffers.h"
#include "render/layer_upload.h"
#include "render/lod_terrain_draw.h"
#include "render/lod_water_draw.h"
#include "render/map_furniture_draw.h"

static ViewerContext& windowContext() { return *static_cast<ViewerContext*>(glutGetWindowData()); }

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

void display() { displayInWindow(windowContext()); }

// Every key, used or not, lets the geometry window follow the camera and
// draws the frame again, unless it closed the window.
static void pressKey(KeyPress press, int mouseX, int mouseY) {
    ViewerContext& ctx = windowContext();
    KeyAction action = nullptr;
    const KeyRow* row = findKeyRow(press, action);
    if (row) action(ctx, mouseX, mouseY);
    if (row && !row->redraws) return;
    recentreGeometry(ctx);
    displayInWindow(ctx);
}

void keyboard(unsigned char key, int mouseX, int mouseY) { pressKey({false, key}, mouseX, mouseY); }

void specialKey(int key, int mouseX, int mouseY) { pressKey({true, key}, mouseX, mouseY); }

void mouseButton(int button, int state, int x, int y) {
    InputState& input = windowContext().input;
    input.lastMouseX = x;
    input.lastMouseY = y;
    if (state == GLUT_DOWN && button >= 0 && button < 31) input.mouseButtons |= 1 << button;
    else if (state == GLUT_UP) input.mouseButtons = 0;
}

void mouseMotion(int x, int y) {
    ViewerContext& ctx = windowContext();
    InputState& input = ctx.input;
    if (!(input.mouseButtons & 1) && (input.mouseButtons & 4)) {
        ctx.camera.heading += static_cast<float>(x - input.lastMouseX) * 0.2f;
        ctx.camera.pitch += static_cast<float>(y - input.lastMouseY) * 0.2f;
    }
    ctx.view.dragging = 1;
    displayInWindow(ctx);
    input.lastMouseY = y;
    ctx.view.dragging = 0;
    input.lastMouseX = x;
}

void reshape(int width, int height) {
    // A minimised window reports a zero size: keep the last projection.
    if (width <= 0 || height <= 0) return;
    ViewerContext& ctx = windowContext();
    ctx.view.windowWidth = width;
    ctx.view.windowHeight = height;
    glViewport(0, 0, width, height);
    displayInWindow(ctx);
}

void registerWindowCallbacks(ViewerContext& ctx) {
    glutSetWindowData(&ctx);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(specialKey);
    glutMotionFunc(mouseMotion);
    glutMouseFunc(mouseButton);
    // The window takes its context with it, and the scene's records are
    // destroyed only at exit, after it: their GL objects are gone already.
    glutCloseFunc([] { registerGLRelease(false); });
}

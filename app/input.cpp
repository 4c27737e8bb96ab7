#include "app/input.h"

#include <cstdio>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/batch_shots.h"
#include "app/navigation.h"
#include "app/recentre.h"
#include "app/series_product_keys.h"
#include "app/series_stepping.h"
#include "app/viewer_session.h"
#include "output/screenshot.h"
#include "render/frame.h"
#include "render/layer_upload.h"

static ViewerContext& windowContext() { return *static_cast<ViewerContext*>(glutGetWindowData()); }

static void bitmapText(const std::string& text) {
    for (unsigned char c : text) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, c);
}

void displayInWindow(ViewerContext& ctx) {
    drawFrame(ctx, bitmapText);
    drawSessionOverlay(ctx, bitmapText);
    glutSwapBuffers();
}

void display() { displayInWindow(windowContext()); }

void keyboard(unsigned char key, int mouseX, int mouseY) {
    ViewerContext& ctx = windowContext();
    Camera& camera = ctx.camera;
    SceneLayers& layers = ctx.layers;
    switch (key) {
    case 27:
        glutDestroyWindow(glutGetWindow());
        return;
    case ' ':
        std::printf("(%f/%f/%f), heading %f, pitch %f \n", camera.x + ctx.sceneOriginX,
                    camera.y + ctx.sceneOriginY, camera.z, camera.heading, camera.pitch);
        std::fflush(stdout);
        break;
    case '+': camera.moveStep *= 1.5; break;
    case '-': camera.moveStep /= 1.5; break;
    case 'a': camera.z -= camera.moveStep; break;
    case 'q': camera.z += camera.moveStep; break;
    case 'i': {
        ActiveLayer next = nextActiveLayer({ctx.view.activeLayerKind, ctx.view.activeLayerIndex},
                                           static_cast<int>(layers.grids.size()),
                                           static_cast<int>(layers.meshes.size()),
                                           static_cast<int>(layers.vectors.size()));
        ctx.view.activeLayerKind = next.kind;
        ctx.view.activeLayerIndex = next.index;
        break;
    }
    case 'o':
        cycleActiveLayerMode(ctx);
        if (ctx.view.activeLayerKind == kindGrid)
            buildMissingIndexSets(ctx, layers.grids[ctx.view.activeLayerIndex]);
        break;
    case 'k':
        ctx.view.blackBackground = !ctx.view.blackBackground;
        if (ctx.view.blackBackground) glClearColor(0, 0, 0, 1);
        else glClearColor(1, 1, 1, 1);
        break;
    case 'u':
        ctx.view.smoothShading = !ctx.view.smoothShading;
        glShadeModel(ctx.view.smoothShading ? GL_SMOOTH : GL_FLAT);
        break;
    case 'm':
        if (!layers.outDirs.empty()) {
            captureScreenshot(ctx, nextScreenshotPath(layers.outDirs[0], ctx.input.screenshotCounter), 4,
                              ExistingImage::Keep);
            displayInWindow(ctx);
        }
        break;
    case 'n':
        if (!layers.tifDirs.empty() && !layers.outDirs.empty())
            renderTifDir(ctx, layers.tifDirs[0], layers.outDirs[0], displayInWindow);
        break;
    case '.': stepSeries(ctx, viewerSession(ctx), +1); break;
    case ',': stepSeries(ctx, viewerSession(ctx), -1); break;
    case 'p': togglePlay(ctx, viewerSession(ctx)); break;
    case ']': changePlayRate(viewerSession(ctx), 2); break;
    case '[': changePlayRate(viewerSession(ctx), 0.5); break;
    case 'c': probeAtPixel(ctx, viewerSession(ctx), mouseX, mouseY); break;
    case 'h': writeProbeHydrograph(ctx, viewerSession(ctx)); break;
    case 'x': showEnvelope(ctx, viewerSession(ctx)); break;
    case 'l': ctx.view.legend.visible = !ctx.view.legend.visible; break;
    case 'e': ctx.view.exaggeration *= 1.25; break;
    case 'E': ctx.view.exaggeration /= 1.25; break;
    default:
        break;
    }
    recentreGeometry(ctx);
    displayInWindow(ctx);
}

void specialKey(int key, int, int) {
    ViewerContext& ctx = windowContext();
    switch (key) {
    case GLUT_KEY_UP: moveCamera(ctx.camera, CameraMove::forward); break;
    case GLUT_KEY_DOWN: moveCamera(ctx.camera, CameraMove::backward); break;
    case GLUT_KEY_LEFT: moveCamera(ctx.camera, CameraMove::left); break;
    case GLUT_KEY_RIGHT: moveCamera(ctx.camera, CameraMove::right); break;
    default: break;
    }
    recentreGeometry(ctx);
    displayInWindow(ctx);
}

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
}

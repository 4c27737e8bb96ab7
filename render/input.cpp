/*
 * Turns GLUT keyboard and mouse events into changes of the shared viewer globals: camera position,
 * step, heading and pitch, the active layer and its display mode, background, shading and
 * screenshots. Every key and arrow press then runs recentreGeometry, which rebuilds around the
 * camera once it has drifted far enough, and redraws with display. mouseButton and mouseMotion
 * share a button bit mask and the last pointer position, which drive turning.
 */
#include "render/input.h"

#include <cmath>
#include <cstdio>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/file_checks.h"
#include "app/scene_state.h"
#include "geometry/grid_geometry.h"
#include "geometry/vector_field_geometry.h"
#include "output/batch_shots.h"
#include "output/screenshot.h"
#include "render/frame.h"

void cycleGridMode(GridLayer& grid) {
    // Seven modes: 0 shows nothing, then points, row lines, column lines, both line sets,
    // triangles, quads; 6 wraps to 0. The correction only matters for a negative stored mode: -3
    // becomes -2 % 7 = -2, then 5.
    grid.displayMode = (grid.displayMode + 1) % 7;
    if (grid.displayMode < 0) grid.displayMode += 7;
    int mode = grid.displayMode;
    grid.showPoints = mode == 1;
    grid.showRowLines = mode == 2 || mode == 4;
    grid.showColumnLines = mode == 3 || mode == 4;
    grid.showTriangles = mode == 5;
    grid.showQuads = mode == 6;
}

void cycleMeshMode(MeshLayer& mesh) {
    // Four modes: 0 hides everything, then points, wireframe, surface; 3 wraps to 0.
    mesh.displayMode = (mesh.displayMode + 1) % 4;
    if (mesh.displayMode < 0) mesh.displayMode += 4;
    mesh.showPoints = mesh.displayMode == 1;
    mesh.showWireframe = mesh.displayMode == 2;
    mesh.showSurface = mesh.displayMode == 3;
}

void cycleVectorMode(VectorLayer& layer) {
    // The mode only grows here and each set flag wraps it. With only hasLines, 2 becomes 3 % 3 = 0
    // and both kinds are hidden; with neither flag the show flags stay as they were.
    layer.displayMode += 1;
    if (layer.hasPoints) {
        layer.displayMode %= 2;
        if (layer.displayMode == 0) {
            layer.showPoints = true;
            layer.showLines = false;
        }
    }
    if (layer.hasLines) {
        layer.displayMode %= 3;
        layer.showPoints = layer.displayMode == 1;
        layer.showLines = layer.displayMode == 2;
    }
}

// Steps within a kind, then to the next kind that has layers, in the order grids, meshes, vector
// layers; with one kind only it wraps to its index 0. Grid 1 of 2, no meshes and 3 vector layers
// gives vector 0. An unknown kind is returned unchanged.
ActiveLayer nextActiveLayer(ActiveLayer current, int gridCount, int meshCount, int vectorCount) {
    switch (current.kind) {
    case kindGrid:
        if (current.index < gridCount - 1) return {kindGrid, current.index + 1};
        if (meshCount > 0) return {kindMesh, 0};
        if (vectorCount > 0) return {kindVector, 0};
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
        return current;
    }
}

static void cycleActiveLayerMode() {
    if (activeLayerKind == kindGrid) cycleGridMode(gridLayers[activeLayerIndex]);
    if (activeLayerKind == kindMesh) cycleMeshMode(meshLayers[activeLayerIndex]);
    if (activeLayerKind == kindVector) cycleVectorMode(vectorLayers[activeLayerIndex]);
}

std::string nextScreenshotPath(const std::string& outDir, int& counter) {
    // The counter passes every name tried, the free one included: with counter 3 and
    // screenshot_3.png present, this returns screenshot_4.png and leaves 5.
    for (;;) {
        std::string path = outDir + "/screenshot_" + std::to_string(counter) + ".png";
        ++counter;
        if (!fileExists(path)) return path;
    }
}

RecentrePlan planRecentre() {
    RecentrePlan plan;
    double px = cameraX + sceneOriginX;
    double py = cameraY + sceneOriginY;
    // Ground-plane distance from the camera, in scene coordinates, to the last window's centre.
    // With tileSize 512 and baseCellSize 2 the side is 1024 and a rebuild starts beyond 256. The
    // negated test also leaves the plan empty when d is NaN.
    double d = std::sqrt((px - tileCentreX) * (px - tileCentreX) + (py - tileCentreY) * (py - tileCentreY));
    if (!(d > baseCellSize * 0.25 * tileSize)) return plan;
    plan.rebuild = true;
    plan.side = tileSize * baseCellSize;
    plan.x0 = px - plan.side * 0.5;
    plan.y0 = py - plan.side * 0.5;
    for (size_t i = 0; i < gridLayers.size(); ++i) {
        const GridLayer& grid = gridLayers[i];
        // Strict bounds: a camera exactly on a grid's edge leaves that grid out.
        if (grid.xll < px && px < grid.xll + grid.width * grid.cellSize && grid.yll < py &&
            py < grid.yll + grid.height * grid.cellSize)
            plan.grids.push_back(i);
    }
    return plan;
}

void recentreGeometry() {
    RecentrePlan plan = planRecentre();
    if (!plan.rebuild) return;
    // The tile origin changes only when at least one grid or vector field is listed.
    for (size_t i : plan.grids) {
        buildGridGeometry(gridLayers[i], plan.x0, plan.y0, plan.side, plan.side, true, true, true);
        tileOriginX = plan.x0;
        tileOriginY = plan.y0;
    }
    for (VectorFieldLayer& field : vectorFieldLayers) {
        buildVectorFieldGeometry(field, plan.x0, plan.y0, plan.side, plan.side);
        tileOriginX = plan.x0;
        tileOriginY = plan.y0;
    }
}

void keyboard(unsigned char key, int, int) {
    switch (key) {
    case 27:
        glutDestroyWindow(glutGetWindow());
        // Returns before the re-centring and redraw below, as the window is gone.
        return;
    case ' ':
        std::printf("(%f/%f/%f), heading %f, pitch %f \n", cameraX + sceneOriginX,
                    cameraY + sceneOriginY, cameraZ, heading, pitch);
        std::fflush(stdout);
        break;
    // Arrow moves use moveStep / 100 while a and q shift height by the whole step; + then -
    // restores the step.
    case '+': moveStep *= 1.5; break;
    case '-': moveStep /= 1.5; break;
    case 'a': cameraZ -= moveStep; break;
    case 'q': cameraZ += moveStep; break;
    case 'i': {
        ActiveLayer next = nextActiveLayer({activeLayerKind, activeLayerIndex},
                                           static_cast<int>(gridLayers.size()),
                                           static_cast<int>(meshLayers.size()),
                                           static_cast<int>(vectorLayers.size()));
        activeLayerKind = next.kind;
        activeLayerIndex = next.index;
        break;
    }
    case 'o': cycleActiveLayerMode(); break;
    case 'k':
        blackBackground = !blackBackground;
        if (blackBackground) glClearColor(0, 0, 0, 1);
        else glClearColor(1, 1, 1, 1);
        break;
    case 'u':
        if (smoothShading) {
            glShadeModel(GL_FLAT);
            smoothShading = false;
        } else {
            glShadeModel(GL_SMOOTH);
            smoothShading = true;
        }
        break;
    case 'm':
        if (!outDirs.empty()) captureScreenshot(nextScreenshotPath(outDirs[0], screenshotCounter), 4);
        break;
    case 'n':
        if (!tifDirSources.empty() && !outDirs.empty()) renderTifDir(tifDirSources[0], outDirs[0]);
        break;
    default:
        break;
    }
    recentreGeometry();
    display();
}

void moveCamera(int specialKeyCode) {
    // Forward and back follow the full look vector; left and right move along it turned a quarter
    // turn in the ground plane, leaving z alone. With look (1,0,0) and step 100, LEFT adds 1 to
    // cameraY and RIGHT subtracts 1.
    double s = moveStep;
    double lx = lookVector[0], ly = lookVector[1], lz = lookVector[2];
    switch (specialKeyCode) {
    case GLUT_KEY_UP:
        cameraX += lx * s / 100;
        cameraY += ly * s / 100;
        cameraZ += lz * s / 100;
        break;
    case GLUT_KEY_DOWN:
        cameraX -= lx * s / 100;
        cameraY -= ly * s / 100;
        cameraZ -= lz * s / 100;
        break;
    case GLUT_KEY_LEFT:
        cameraX -= ly * s / 100;
        cameraY += lx * s / 100;
        break;
    case GLUT_KEY_RIGHT:
        cameraX += ly * s / 100;
        cameraY -= lx * s / 100;
        break;
    default:
        break;
    }
}

void specialKey(int key, int, int) {
    moveCamera(key);
    recentreGeometry();
    display();
}

void mouseButton(int button, int state, int x, int y) {
    lastMouseX = x;
    lastMouseY = y;
    // Bits are kept only for buttons 0 to 30 so the shift stays within int. Releasing any button
    // clears every bit.
    if (state == GLUT_DOWN && button >= 0 && button < 31) mouseButtons |= 1 << button;
    else if (state == GLUT_UP) mouseButtons = 0;
}

void mouseMotion(int x, int y) {
    // Turns only while bit 4 (GLUT_RIGHT_BUTTON) is held without bit 1 (GLUT_LEFT_BUTTON), at 0.2
    // per pixel: a 10-pixel move right adds 2 to heading.
    if (!(mouseButtons & 1) && (mouseButtons & 4)) {
        heading += static_cast<float>(x - lastMouseX) * 0.2f;
        pitch += static_cast<float>(y - lastMouseY) * 0.2f;
    }
    dragging = 1;
    display();
    lastMouseY = y;
    dragging = 0;
    lastMouseX = x;
}

void reshape(int width, int height) {
    // A minimised window reports a zero size: keep the last projection.
    if (width <= 0 || height <= 0) return;
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 60 degrees matches the fovY the level-of-detail view assumes; near 0.1, far 10000. A window
    // of 800 by 600 gives aspect 1.333.
    gluPerspective(60, static_cast<float>(width) / static_cast<float>(height), 0.1, 10000);
    display();
}

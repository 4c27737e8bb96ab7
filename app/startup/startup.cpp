#include "app/startup/startup.h"

#include <cstdio>
#include <optional>
#include <string>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/scene_state.h"
#include "app/startup_steps.h"
#include "geometry/grid_geometry.h"
#include "geometry/mesh_geometry.h"
#include "geometry/vector_field_geometry.h"
#include "geometry/vector_geometry.h"
#include "readers/grid_accumulation.h"
#include "render/gl_setup.h"
#include "scene/scene_lines.h"
#include "scene/scene_parser.h"

static const char* const contactAddress = "vemo-viewer@example.org";

static void printUsage() {
    std::printf("use with an infile:\n");
    std::printf("vemo-viewer <infile>\n");
}

int runViewer(int argc, char** argv) {
    // 1. Banner.
    std::printf("viewer for vemo-GPU. %s 11.05.2017\n", contactAddress);

    // 2. Argument check.
    if (argc < 2) {
        printUsage();
        return 0;
    }

    // 3. The window. GLUT takes its own options out of argv.
    glutInit(&argc, argv);
    if (argc < 2) {
        printUsage();
        return 0;
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_SINGLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(argv[0]);

    // 4. GL state and callbacks.
    initGL();

    // 5. The scene file.
    // Read once: the scene may come through a pipe, which a second open would find drained.
    std::string scenePath = argv[1];
    std::optional<std::string> sceneText = readSceneText(scenePath);
    if (!sceneText) {
        std::printf("file not found: %s\n", scenePath.c_str());
        return 0;
    }
    double startX = -1, startY = -1, startZ = -1;
    parseSceneLines(sceneLinesOf(*sceneText), startX, startY, startZ);

    // 6. Scene origin, 7. camera position.
    computeSceneOrigin();
    bool positionGiven = placeCamera(startX, startY);

    // The geometry window: tileSize cells of the first grid, centred on the camera.
    const double side = tileSize * baseCellSize;
    const double x0 = (cameraX + sceneOriginX) - tileSize * 0.5 * baseCellSize;
    const double y0 = (cameraY + sceneOriginY) - tileSize * 0.5 * baseCellSize;

    // 8. Grids: stacking, size line, geometry around the camera.
    for (size_t i = 0; i < gridLayers.size(); ++i) {
        GridLayer& grid = gridLayers[i];
        // The base may be this very grid; accumulateGrid allows that.
        if (grid.add && baseGridIndex != -1) accumulateGrid(grid, gridLayers[baseGridIndex], 0.0);
        std::printf("height: %d width: %d xll: %f yll: %f\n", grid.height, grid.width, grid.xll,
                    grid.yll);
        float top = buildGridGeometry(grid, x0, y0, side, side, true, true, true);
        tileOriginX = x0;
        tileOriginY = y0;
        if (i == 0 && positionGiven) cameraZ = startZ == 0 ? static_cast<double>(top) : startZ;
    }
    if (gridLayers.empty() && positionGiven) cameraZ = startZ;

    // 9. Meshes.
    for (MeshLayer& mesh : meshLayers) buildMeshGeometry(mesh);

    // 10. Vector fields, in the same window as the grids.
    for (VectorFieldLayer& field : vectorFieldLayers) buildVectorFieldGeometry(field, x0, y0, side, side);

    // 11. Vector layers.
    for (VectorLayer& layer : vectorLayers) buildVectorGeometry(layer);

    // 12. Active layer, 13. lighting program, 14. main loop.
    chooseActiveLayer();
    setupShaders();
    glutMainLoop();
    return 0;
}

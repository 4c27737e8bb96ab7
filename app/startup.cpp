#include "app/startup.h"

#include <cstdio>
#include <string>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/input.h"
#include "loading/scene_loading.h"
#include "model/context.h"
#include "model/scene_setup.h"
#include "readers/grid_accumulation.h"
#include "render/gl_setup.h"
#include "render/layer_upload.h"
#include "scene/scene_lines.h"
#include "scene/scene_parser.h"

static const char* const contactAddress = "vemo-viewer@example.org";

static void printUsage() {
    std::printf("use with an infile:\n");
    std::printf("vemo-viewer <infile>\n");
}

// Stacking, size lines and geometry of every layer around the camera; the
// first grid's top sets the camera height when "pos" asked for z = 0.
static void buildSceneGeometry(ViewerContext& ctx, const StartPosition& start, bool positionGiven) {
    const WindowSquare square = windowAroundCamera(ctx);
    std::vector<GridLayer>& grids = ctx.layers.grids;
    for (size_t i = 0; i < grids.size(); ++i) {
        GridLayer& grid = grids[i];
        // The base may be this very grid; accumulateGrid allows that.
        if (grid.add) accumulateGrid(grid, grids[ctx.window.baseGridIndex], 0.0);
        std::printf("height: %d width: %d xll: %f yll: %f\n", grid.height, grid.width, grid.xll,
                    grid.yll);
        float top = buildGridGeometry(ctx, grid, square, true, true, true);
        ctx.window.originX = square.x0;
        ctx.window.originY = square.y0;
        if (i == 0 && positionGiven) ctx.camera.z = start.z == 0 ? static_cast<double>(top) : start.z;
    }
    if (grids.empty() && positionGiven) ctx.camera.z = start.z;

    for (MeshLayer& mesh : ctx.layers.meshes) buildMeshGeometry(ctx, mesh);
    for (VectorFieldLayer& field : ctx.layers.vectorFields) buildVectorFieldGeometry(ctx, field, square);
    for (VectorLayer& layer : ctx.layers.vectors) buildVectorGeometry(ctx, layer);
}

int runViewer(int argc, char** argv) {
    // 1. Banner.
    std::printf("viewer for vemo-GPU. %s 11.05.2017\n", contactAddress);

    // 2. Argument check.
    if (argc < 2) {
        printUsage();
        return 0;
    }

    // The context outlives the main loop, which never returns.
    static ViewerContext ctx;

    // 3. The window. GLUT takes its own options out of argv.
    glutInit(&argc, argv);
    if (argc < 2) {
        printUsage();
        return 0;
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_SINGLE | GLUT_DEPTH);
    glutInitWindowSize(ctx.view.windowWidth, ctx.view.windowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(argv[0]);

    // 4. GL state and callbacks.
    glewInit();
    initGLState(ctx.view.windowWidth, ctx.view.windowHeight);
    registerWindowCallbacks(ctx);

    // 5. The scene file.
    std::string scenePath = argv[1];
    if (!fileExists(scenePath)) {
        std::printf("file not found: %s\n", scenePath.c_str());
        return 0;
    }
    const SceneDescription scene = parseSceneFile(scenePath);
    loadScene(scene, ctx);

    // 6. Scene origin, 7. camera position, 8-11. layer geometry.
    computeSceneOrigin(ctx);
    const bool positionGiven = placeCamera(ctx, scene.start);
    buildSceneGeometry(ctx, scene.start, positionGiven);

    // 12. Active layer, 13. lighting program, 14. main loop.
    chooseActiveLayer(ctx);
    ctx.view.lightingProgram = setupShaders();
    glutMainLoop();
    return 0;
}

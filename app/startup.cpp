#include "app/startup.h"

#include <cstdio>
#include <optional>
#include <string>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/input.h"
#include "app/overview_progress.h"
#include "app/scene_preparation.h"
#include "model/context.h"
#include "render/gl_buffers.h"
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
    registerGLRelease(true);
    initGLState(ctx.view.windowWidth, ctx.view.windowHeight);
    registerWindowCallbacks(ctx);

    // 5. The scene file.
    // Read once: the scene may come through a pipe, which a second open would find drained.
    std::string scenePath = argv[1];
    std::optional<std::string> sceneText = readSceneText(scenePath);
    if (!sceneText) {
        std::printf("file not found: %s\n", scenePath.c_str());
        return 0;
    }
    ctx.lod.streaming = true;  // lod tiles load on a worker thread while the view moves
    // A vector file that is no vector data ends the run.
    showOverviewProgress(ctx.lod, false);
    if (!prepareScene(ctx, parseSceneLines(numberedSceneLinesOf(*sceneText)))) return 1;

    // Lighting program, main loop.
    ctx.view.lightingProgram = setupShaders();
    ctx.view.rampLightingProgram = setupRampShaders();
    glutMainLoop();
    return 0;
}

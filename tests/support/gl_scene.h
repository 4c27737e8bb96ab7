// The drawing tests' scene set-up in a current GL context: a scene file made
// ready to draw the way start-up makes it, or layers the test built placed
// before a camera, so that each test says only what differs (its scene, its
// window, its view, options set on the context).
#pragma once

#include <string>

#include "app/scene_preparation.h"
#include "model/context.h"
#include "model/scene_setup.h"
#include "render/gl_setup.h"
#include "scene/scene_parser.h"
#include "tests/support/message_capture.h"

struct PreparedGLScene {
    bool prepared = false;
    std::string console;  // what preparing the scene and linking the programs printed
};

// Sizes the window, sets the GL state, parses and prepares the scene file
// into ctx (options already set on ctx, such as lod ones, hold) and links
// both lighting programs. What that prints is returned, not shown: the test
// decides whether it matters.
inline PreparedGLScene prepareGLScene(ViewerContext& ctx, const std::string& sceneFile, int width, int height) {
    ctx.view.windowWidth = width;
    ctx.view.windowHeight = height;
    initGLState(width, height);
    PreparedGLScene scene;
    MessageCapture messages;
    scene.prepared = prepareScene(ctx, parseSceneFile(sceneFile));
    ctx.view.lightingProgram = setupShaders();
    ctx.view.rampLightingProgram = setupRampShaders();
    scene.console = messages.take();
    return scene;
}

// Puts the camera at the world point (x, y, z), looking along heading and
// pitch, in a scene whose origin is set.
inline void aimCamera(ViewerContext& ctx, double x, double y, double z, double heading, double pitch) {
    ctx.camera.x = x - ctx.sceneOriginX;
    ctx.camera.y = y - ctx.sceneOriginY;
    ctx.camera.z = z;
    ctx.camera.heading = heading;
    ctx.camera.pitch = pitch;
}

// For a scene the test builds layer by layer: sizes the window, sets the GL
// state, takes the scene origin from the layers and puts the camera at the
// world point (x, y, z) looking along heading and pitch. Returns the square
// around the camera in which the test builds its grids.
inline WindowSquare placeGLView(ViewerContext& ctx, int width, int height, double x, double y, double z,
                                double heading, double pitch) {
    ctx.view.windowWidth = width;
    ctx.view.windowHeight = height;
    initGLState(width, height);
    computeSceneOrigin(ctx);
    aimCamera(ctx, x, y, z, heading, pitch);
    return windowAroundCamera(ctx);
}

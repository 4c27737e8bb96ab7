#include "app/scene_preparation.h"

#include <cstdio>

#include "app/layer_styles.h"
#include "app/legend_choice.h"
#include "app/lod_grid_reads.h"
#include "loading/scene_loading.h"
#include "model/scene_setup.h"
#include "readers/grid_accumulation.h"
#include "render/layer_upload.h"
#include "model/messages.h"

// Stacking, size lines and geometry of every layer around the camera; the
// first grid's top sets the camera height when "pos" asked for z = 0.
static void buildSceneGeometry(ViewerContext& ctx, const StartPosition& start, bool positionGiven) {
    // A camera given its place and height beside the data (as a fit places
    // it, and key v writes it) gets the window a fit gives it, on what it
    // sees. With z = 0 it stands on the highest point of the window around
    // it, as it always has.
    const bool beside = positionGiven && start.z != 0 && cameraBesideGrids(ctx);
    if (beside) ctx.camera.z = start.z;  // the view's line down starts there
    const WindowSquare square = beside ? windowForView(ctx) : windowAroundCamera(ctx);
    if (beside) {
        ctx.window.held = true;
        ctx.window.heldForX = ctx.camera.x + ctx.sceneOriginX;
        ctx.window.heldForY = ctx.camera.y + ctx.sceneOriginY;
    }
    std::vector<GridLayer>& grids = ctx.layers.grids;
    for (size_t i = 0; i < grids.size(); ++i) {
        GridLayer& grid = grids[i];
        // The base may be this very grid; accumulateGrid allows that.
        if (grid.add && ctx.window.baseGridIndex != -1)
            accumulateGrid(grid, grids[ctx.window.baseGridIndex], grid.addThreshold);
        emitMessage(MessageKind::Note, "height: %d width: %d xll: %f yll: %f\n", grid.height, grid.width, grid.xll,
                    grid.yll);
        float top = buildGridGeometry(ctx, grid, square, true, true, true);
        if (valuesInFile(grid)) top = lodWindowTop(ctx, grid, square);
        recordWindowBuild(ctx.window, square, std::nullopt);
        if (i == 0 && positionGiven) ctx.camera.z = start.z == 0 ? static_cast<double>(top) : start.z;
    }
    if (grids.empty() && positionGiven) ctx.camera.z = start.z;

    for (MeshLayer& mesh : ctx.layers.meshes) buildMeshGeometry(ctx, mesh);
    for (VectorFieldLayer& field : ctx.layers.vectorFields) buildVectorFieldGeometry(ctx, field, square);
    for (VectorLayer& layer : ctx.layers.vectors) buildVectorGeometry(ctx, layer);
}

bool prepareScene(ViewerContext& ctx, SceneDescription scene) {
    if (!loadScene(scene, ctx)) return false;
    applySceneStyle(scene, ctx);
    computeSceneOrigin(ctx);
    const bool positionGiven = placeCamera(ctx, scene.start);
    buildSceneGeometry(ctx, scene.start, positionGiven);
    ctx.view.lowestZ = lowestPoint(ctx.layers);
    // "pos ... 0" puts the camera on the highest point as it is drawn.
    if (ctx.view.exaggeration != 1 && positionGiven && scene.start.z == 0 && !ctx.layers.grids.empty())
        ctx.camera.z = ctx.view.lowestZ + ctx.view.exaggeration * (ctx.camera.z - ctx.view.lowestZ);
    chooseLegend(ctx);
    chooseActiveLayer(ctx);
    return true;
}

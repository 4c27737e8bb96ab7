/*
 * Holds the viewer's key table as rows built once, each pairing a label and help text with
 * bindings from a GLUT key press to an action on the ViewerContext. viewerKeys builds the rows
 * through makeKeys on its first call and returns that same static vector after that. findKeyRow
 * searches it for a press, and keyTableText turns it into aligned help text. Actions are plain
 * function pointers, so every lambda in the table captures nothing and gets the context and
 * pointer position as arguments. Most actions hand off to other app modules; a few change camera
 * or view fields directly.
 */
#include "app/key_table.h"

#include <algorithm>
#include <cstdio>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/batch_shots.h"
#include "app/fit_view.h"
#include "app/view_lines.h"
#include "app/mesh_result_steps.h"
#include "app/navigation.h"
#include "app/series_product_keys.h"
#include "app/series_stepping.h"
#include "app/viewer_session.h"
#include "app/window_frame.h"
#include "output/screenshot.h"
#include "render/layer_upload.h"

namespace {

// The special flag is what tells a character from a GLUT special key, because the two kinds of
// codes overlap and the code alone cannot separate them.
KeyBinding character(unsigned char key, KeyAction action) { return {{false, key}, action}; }
KeyBinding special(int key, KeyAction action) { return {{true, key}, action}; }

void printPosition(ViewerContext& ctx, int, int) {
    const Camera& camera = ctx.camera;
    // The scene origin is added to x and y, so the printed position is in the scene's absolute
    // coordinates; z is printed as it stands.
    std::printf("(%f/%f/%f), heading %f, pitch %f \n", camera.x + ctx.sceneOriginX, camera.y + ctx.sceneOriginY,
                camera.z, camera.heading, camera.pitch);
    // The flush makes the line appear at once, even when stdout is buffered.
    std::fflush(stdout);
}

void nextActive(ViewerContext& ctx, int, int) {
    const SceneLayers& layers = ctx.layers;
    // The three layer counts let nextActiveLayer wrap from the last grid to the meshes and on to
    // the vector layers; its answer is written back to the view.
    ActiveLayer next = nextActiveLayer({ctx.view.activeLayerKind, ctx.view.activeLayerIndex},
                                       static_cast<int>(layers.grids.size()), static_cast<int>(layers.meshes.size()),
                                       static_cast<int>(layers.vectors.size()));
    ctx.view.activeLayerKind = next.kind;
    ctx.view.activeLayerIndex = next.index;
}

void nextMode(ViewerContext& ctx, int, int) {
    cycleActiveLayerMode(ctx);
    // Only a grid gets this step: once its mode has changed, any index sets it still lacks are
    // built for the active grid.
    if (ctx.view.activeLayerKind == kindGrid) buildMissingIndexSets(ctx, ctx.layers.grids[ctx.view.activeLayerIndex]);
}

void toggleBackground(ViewerContext& ctx, int, int) {
    ctx.view.blackBackground = !ctx.view.blackBackground;
}

void toggleShading(ViewerContext& ctx, int, int) {
    ctx.view.smoothShading = !ctx.view.smoothShading;
}

void screenshot(ViewerContext& ctx, int, int) {
    SceneLayers& layers = ctx.layers;
    // Without an out_dir there is nowhere to write, so the key does nothing.
    if (layers.outDirs.empty()) return;
    // Scale 4 gives an image four times the window size; Keep leaves existing files alone, and the
    // counter picks the next path.
    captureScreenshot(ctx, nextScreenshotPath(layers.outDirs[0], ctx.input.screenshotCounter), 4,
                      ExistingImage::Keep);
    // The frame is drawn again in the window once the capture is done.
    displayInWindow(ctx);
}

void batchShots(ViewerContext& ctx, int, int) {
    SceneLayers& layers = ctx.layers;
    // A tif_dir wins over mesh steps: with both a tif_dir and an out_dir, the first tif_dir's
    // files are rendered. Mesh steps are rendered only when there is no tif_dir, there is an
    // out_dir and a mesh series layer exists. Without an out_dir nothing happens.
    if (!layers.tifDirs.empty() && !layers.outDirs.empty())
        renderTifDir(ctx, layers.tifDirs[0], layers.outDirs[0], displayInWindow);
    else if (!layers.outDirs.empty() && meshSeriesLayer(ctx))
        renderMeshSteps(ctx, layers.outDirs[0], displayInWindow);
}

// The Esc row sets redraws to false, so nothing tries to draw after this window is gone.
void quit(ViewerContext&, int, int) { glutDestroyWindow(glutGetWindow()); }

// The row order here is the order of the help text. The labels are display text only, and dispatch
// goes by the bindings. Pressing + twice takes a step s to 2.25 s, and e followed by E brings the
// exaggeration back to where it was (up to float rounding). ] and [ pass factors of 2 and 0.5 to
// changePlayRate. The character code 27 is ASCII Esc.
std::vector<KeyRow> makeKeys() {
    return {
        {"arrow keys",
         "fly forward / backward along the view, sideways left / right",
         {special(GLUT_KEY_UP, [](ViewerContext& ctx, int, int) { moveCamera(ctx.camera, CameraMove::forward); }),
          special(GLUT_KEY_DOWN, [](ViewerContext& ctx, int, int) { moveCamera(ctx.camera, CameraMove::backward); }),
          special(GLUT_KEY_LEFT, [](ViewerContext& ctx, int, int) { moveCamera(ctx.camera, CameraMove::left); }),
          special(GLUT_KEY_RIGHT, [](ViewerContext& ctx, int, int) { moveCamera(ctx.camera, CameraMove::right); })}},
        {"q / a",
         "up / down",
         {character('q', [](ViewerContext& ctx, int, int) { ctx.camera.z += ctx.camera.moveStep; }),
          character('a', [](ViewerContext& ctx, int, int) { ctx.camera.z -= ctx.camera.moveStep; })}},
        {"+ / -",
         "step length × 1.5 / ÷ 1.5 (starts at 5 map units)",
         {character('+', [](ViewerContext& ctx, int, int) { ctx.camera.moveStep *= 1.5; }),
          character('-', [](ViewerContext& ctx, int, int) { ctx.camera.moveStep /= 1.5; })}},
        {"i",
         "next active layer (grids, then meshes, then vector layers); its name shows in the lower-left corner",
         {character('i', nextActive)}},
        {"o", "next display mode of the active layer", {character('o', nextMode)}},
        {"k", "black / white background", {character('k', toggleBackground)}},
        {"l",
         "legend on / off (window and images)",
         {character('l', [](ViewerContext& ctx, int, int) { ctx.view.legend.visible = !ctx.view.legend.visible; })}},
        {"e / E",
         "vertical exaggeration × 1.25 / ÷ 1.25",
         {character('e', [](ViewerContext& ctx, int, int) { ctx.view.exaggeration *= 1.25; }),
          character('E', [](ViewerContext& ctx, int, int) { ctx.view.exaggeration /= 1.25; })}},
        {"u", "flat / smooth shading", {character('u', toggleShading)}},
        {"space", "print the camera position and view angles", {character(' ', printPosition)}},
        {"f",
         "fit the view to the grids and meshes: the whole of them fills the window, heading and pitch kept",
         {character('f', [](ViewerContext& ctx, int, int) { fitViewByKey(ctx); })}},
        {"v",
         "print the view as scene lines pos and angles, and write them to <out_dir>/view_N.txt, first free N",
         {character('v', [](ViewerContext& ctx, int, int) { reportView(ctx); })}},
        {"m",
         "screenshot at 4 × the window size: <out_dir>/screenshot_N.png, first free N",
         {character('m', screenshot)}},
        {"n",
         "batch shots of the first tif_dir (without one: of the mesh results' steps) into the first out_dir",
         {character('n', batchShots)}},
        {". / ,",
         "next / previous file of the first tif_dir series, or step of the mesh results (stepping)",
         {character('.', [](ViewerContext& ctx, int, int) { stepSeries(ctx, viewerSession(ctx), +1); }),
          character(',', [](ViewerContext& ctx, int, int) { stepSeries(ctx, viewerSession(ctx), -1); })}},
        {"p",
         "play / pause the series (steps forward on a timer, pauses at the last file)",
         {character('p', [](ViewerContext& ctx, int, int) { togglePlay(ctx, viewerSession(ctx)); })}},
        {"] / [",
         "play rate × 2 / ÷ 2 (starts at 2 steps per second, 0.25 to 32)",
         {character(']', [](ViewerContext& ctx, int, int) { changePlayRate(viewerSession(ctx), 2); }),
          character('[', [](ViewerContext& ctx, int, int) { changePlayRate(viewerSession(ctx), 0.5); })}},
        {"c", "probe the surface under the mouse pointer", {character('c', [](ViewerContext& ctx, int x, int y) { probeAtPixel(ctx, viewerSession(ctx), x, y); })}},
        {"h",
         "hydrograph of the probed point over the first tif_dir series: CSV and PNG in the first out_dir",
         {character('h', [](ViewerContext& ctx, int, int) { writeProbeHydrograph(ctx, viewerSession(ctx)); })}},
        {"x",
         "envelope of the first tif_dir series: three GeoTIFFs in the first out_dir, maximum shown as a grid",
         {character('x', [](ViewerContext& ctx, int, int) { showEnvelope(ctx, viewerSession(ctx)); })}},
        {"Esc", "quit", {character(27, quit)}, false},
    };
}

}  // namespace

const std::vector<KeyRow>& viewerKeys() {
    // The function-local static is built on the first call only. Later calls return the same
    // vector, so the row pointers from findKeyRow stay valid for the rest of the program.
    static const std::vector<KeyRow> keys = makeKeys();
    return keys;
}

const KeyRow* findKeyRow(KeyPress press, KeyAction& action) {
    // The search is linear over every row and binding, and the first match wins. Both the special
    // flag and the code must match.
    for (const KeyRow& row : viewerKeys())
        for (const KeyBinding& binding : row.bindings)
            if (binding.press.special == press.special && binding.press.code == press.code) {
                action = binding.action;
                return &row;
            }
    // When no binding matches, action is left as it was.
    return nullptr;
}

// Characters, not bytes: the help holds × and ÷.
static size_t shownWidth(const std::string& text) {
    // A byte counts unless it is a UTF-8 continuation byte (10xxxxxx), so the two-byte × counts
    // once: "step length × 1.5" is 18 bytes but 17 shown.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string keyTableText() {
    // The first pass finds the widest label. With "arrow keys" at 10, column is 10, so "q / a"
    // gets 10 + 2 − 5 = 7 spaces and every help text starts 14 characters in. The padding count
    // never goes negative because column is at least each label's width.
    size_t column = 0;
    for (const KeyRow& row : viewerKeys()) column = std::max(column, shownWidth(row.keys));
    std::string text;
    for (const KeyRow& row : viewerKeys())
        text += "  " + row.keys + std::string(column + 2 - shownWidth(row.keys), ' ') + row.help + "\n";
    return text;
}

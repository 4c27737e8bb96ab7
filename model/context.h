// The viewer's whole state in one value: the scene's layers and settings, the
// camera, the geometry window, the view toggles and the input state. Every
// function that needs part of it takes the context (or that part) as an
// argument; there are no globals.
#pragma once

#include <cfloat>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "model/camera_path.h"
#include "model/layers.h"
#include "model/lod_settings.h"
#include "model/series_time_rule.h"
#include "model/map_furniture.h"

enum LayerKind : int { kindNone = -1, kindGrid = 0, kindMesh = 1, kindVector = 2 };

// The layers in scene-file order; the lists own their records.
struct SceneLayers {
    std::vector<GridLayer> grids;
    std::vector<MeshLayer> meshes;
    std::vector<VectorLayer> vectors;
    std::vector<VectorFieldLayer> vectorFields;
    std::vector<TifDirSource> tifDirs;
    std::vector<std::string> outDirs;
    SeriesTimeRule timeRule;  // when the first tif_dir's files stand; unset: unknown
    // mesh_result lines whose file could not give the layer (each said why):
    // a failure for vemo-render, whose status is then not 0.
    int meshResultsLeftOut = 0;
};

// x and y are relative to the scene origin, z is absolute; angles in degrees.
struct Camera {
    double x = 0, y = 0, z = 0;
    double heading = 0, pitch = 0;
    double moveStep = 5.0;
};

// The square of terrain around the camera inside which grids and vector
// fields are built, and the grid whose cells size it.
struct GeometryWindow {
    int tileSize = 1000;        // cells of the base grid per side
    double baseCellSize = 0;
    int baseGridIndex = -1;     // -1: no grid holds cells
    double originX = 0, originY = 0;  // lower-left corner (abs) of the last window built
    double centreX = 0, centreY = 0;  // centre (abs) of the last non-empty grid window
    // A window placed on the data by a view fit stays while the camera's
    // ground position is still the one the fit gave it (abs).
    bool held = false;
    double heldForX = 0, heldForY = 0;
};

// The colour legend of one ramp-coloured layer: shown in a corner of the
// window and composited into every image written.
struct LegendState {
    bool present = false;  // some layer is coloured by a ramp
    bool visible = true;   // key l
    ColourRamp ramp;
    double min = 0, max = 0;
    std::string label;
    // The legend at window scale, RGBA rows top-down (built by the program
    // whenever the legend changes).
    int imageWidth = 0, imageHeight = 0;
    std::vector<uint8_t> rgba;
};

struct ViewState {
    int windowWidth = 1000, windowHeight = 1000;
    int activeLayerKind = kindNone, activeLayerIndex = -1;
    bool blackBackground = true;
    bool smoothShading = false;
    bool capturing = false;  // an image is being drawn: no axes, no overlay
    int dragging = 0;        // 1 while a mouse drag draws its points-only preview
    unsigned int lightingProgram = 0;
    // The part of a tiled image being drawn (a from the left, b from the
    // bottom, of tileFactor x tileFactor); tileFactor 1: the whole view.
    int tileA = 0, tileB = 0, tileFactor = 1;
    // Ramp-coloured grids: a level surface keeps its ramp colour under light.
    unsigned int rampLightingProgram = 0;
    // "light": a directional light fixed in the world (unit vector towards
    // it); otherwise the light follows the camera as it always did.
    bool worldLight = false;
    double lightX = 0, lightY = 0, lightZ = 1;
    // Heights above lowestZ are drawn exaggeration times higher.
    double exaggeration = 1;
    double lowestZ = 0;
    // The scene uses style keywords: images widen lines and points with
    // their scale factor (scenes without keep their old pixels).
    bool scaleLinesInImages = false;
    LegendState legend;
    // Raised by a view fit whose far corner lies beyond the usual 10000.
    double farPlane = 10000;
    // With "legend": the second ramp-coloured layer's legend (key l shows and
    // hides both through legend.visible).
    LegendState secondLegend;
    MapFurniture furniture;
};

struct InputState {
    int mouseButtons = 0;
    int lastMouseX = 0, lastMouseY = 0;
    int screenshotCounter = 0;
};

struct ViewerContext {
    SceneLayers layers;
    // Absolute; vertices and the camera's x, y are relative to it.
    double sceneOriginX = DBL_MAX, sceneOriginY = DBL_MAX;
    // Highest vertex z ever uploaded: nothing drawn lies above it.
    double sceneTopZ = -DBL_MAX;
    Camera camera;
    CameraPath cameraPath;  // "camera_path" / --camera-path: followed while the series plays
    GeometryWindow window;
    ViewState view;
    LodSettings lod;  // "lod" / --lod: grids drawn through the tile tree
    InputState input;
    // The program's own state for this run (the viewer's session), made by
    // the program on first use; model neither types nor reads it.
    std::shared_ptr<void> session;
};

// Layer geometry into GL buffers: each builder runs the pure computing step of
// geometry/ relative to the layer's own origin (layerOrigin) and uploads the result into
// the layer's buffers, raising the context's sceneTopZ to the highest vertex.
// Needs a current GL context.
#pragma once

#include "model/context.h"
#include "model/scene_setup.h"
#include "render/grid_upload.h"

// Builds the grid inside the window square. A non-empty window also moves the
// context's window centre and records the window and index sets in the layer. Returns the greatest z (never below 0), or -1 when
// the window holds no node (the layer and its buffers stay as they were).
float buildGridGeometry(ViewerContext& ctx, GridLayer& layer, const WindowSquare& square,
                        bool buildLines, bool buildTriangles, bool buildQuads);

// A grid built with only some index sets (a batch shot's grid) whose display
// switches now ask for one it lacks is built again, in the window of its last
// build, with every index set. Returns -1 when that window holds nothing.
float buildMissingIndexSets(ViewerContext& ctx, GridLayer& grid);

// Meshes and vector layers are built whole, once; a mesh_result layer again
// at every step it is shown at.
void buildMeshGeometry(ViewerContext& ctx, MeshLayer& mesh);
void buildVectorGeometry(ViewerContext& ctx, VectorLayer& layer);

// Returns -1 when the window holds no cell (nothing changes), else 0.
float buildVectorFieldGeometry(ViewerContext& ctx, VectorFieldLayer& field,
                               const WindowSquare& square);

// Frees a grid's values and every GL buffer it holds.
void releaseGrid(GridLayer& grid);

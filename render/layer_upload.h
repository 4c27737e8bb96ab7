// Layer geometry into GL buffers: each builder runs the pure computing step of
// geometry/ with the scene origin of the context and uploads the result into
// the layer's buffers, raising the context's sceneTopZ to the highest vertex.
// Needs a current GL context.
#pragma once

#include "model/context.h"
#include "model/scene_setup.h"

// Builds the grid inside the window square. A non-empty window also moves the
// context's window centre. Returns the greatest z (never below 0), or -1 when
// the window holds no node (the layer and its buffers stay as they were).
float buildGridGeometry(ViewerContext& ctx, GridLayer& layer, const WindowSquare& square,
                        bool buildLines, bool buildTriangles, bool buildQuads);

// The upload half of buildGridGeometry, for geometry computed elsewhere (on
// another thread): takes the lists out of g.
struct GridGeometry;
float uploadGridGeometry(ViewerContext& ctx, GridLayer& layer, GridGeometry& g, bool buildLines,
                         bool buildTriangles, bool buildQuads);

// Meshes and vector layers are built whole, once.
void buildMeshGeometry(ViewerContext& ctx, MeshLayer& mesh);
void buildVectorGeometry(ViewerContext& ctx, VectorLayer& layer);

// Returns -1 when the window holds no cell (nothing changes), else 0.
float buildVectorFieldGeometry(ViewerContext& ctx, VectorFieldLayer& field,
                               const WindowSquare& square);

// Frees a grid's values and every GL buffer it holds.
void releaseGrid(GridLayer& grid);

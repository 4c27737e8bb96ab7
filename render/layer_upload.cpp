/*
 * Builds each kind of layer: a pure compute step yields geometry relative to the layer's origin,
 * and the result goes into the layer's GL buffers while the context's sceneTopZ is raised. Grids
 * drawn through the level-of-detail tree, or stacked on one, take that path instead; other grids
 * compute here and hand off to uploadGridGeometry. buildMissingIndexSets reuses the window a grid
 * recorded at its last build, and releaseGrid drops its values and buffers.
 */
#include "render/layer_upload.h"

#include <GL/glew.h>

#include <cstdio>
#include <new>

#include "geometry/grid_geometry.h"
#include "geometry/mesh_geometry.h"
#include "geometry/mesh_result_geometry.h"
#include "geometry/vector_field_geometry.h"
#include "geometry/vector_geometry.h"
#include "model/alloc_report.h"
#include "render/gl_buffers.h"
#include "render/grid_upload.h"
#include "render/lod_terrain_draw.h"
#include "render/lod_water_draw.h"

float buildGridGeometry(ViewerContext& ctx, GridLayer& layer, const WindowSquare& square,
                        bool buildLines, bool buildTriangles, bool buildQuads) {
    // drawsThroughLod opens the tree on its first call for a grid. This path ignores the square
    // and the index-set flags; it passes the window height as viewport height, forces the install
    // and does not wait for tiles.
    if (drawsThroughLod(ctx, layer)) return buildLodGridGeometry(ctx, layer, ctx.view.windowHeight, true, false);
    if (layer.stackedOnLod) return buildLodWaterGeometry(ctx, layer, true);
    GridGeometry g = computeGridGeometry(layer, square.x0, square.y0, square.side, square.side,
                                         buildLines, buildTriangles, buildQuads, layer.xll, layer.yll);
    return uploadGridGeometry(ctx, layer, g, square, buildLines, buildTriangles, buildQuads);
}

void buildMeshGeometry(ViewerContext& ctx, MeshLayer& mesh) {
    // A result mesh draws from its result unless its drawing is Bed; Bed, or no result, uses the
    // mesh's own geometry.
    const bool fromResult = mesh.result && mesh.result->drawing != MeshResultDrawing::Bed;
    MeshGeometry g = fromResult ? computeMeshResultGeometry(mesh, *mesh.result, mesh.minX, mesh.minY)
                                : computeMeshGeometry(mesh, mesh.minX, mesh.minY);
    // A failed build leaves the previous buffers and builtTriangleCount in place.
    if (g.failed) return;
    raiseSceneTop(ctx, g.positions);
    const size_t vertexBytes = g.positions.size() * sizeof(float);
    uploadBuffer(mesh.vertexBuffer, GL_ARRAY_BUFFER, g.positions.data(), vertexBytes);
    uploadBuffer(mesh.colorBuffer, GL_ARRAY_BUFFER, g.colors.data(), vertexBytes);
    uploadBuffer(mesh.indexBuffer, GL_ELEMENT_ARRAY_BUFFER, g.indices.data(),
                 g.indices.size() * sizeof(uint32_t));
    uploadBuffer(mesh.normalBuffer, GL_ARRAY_BUFFER, g.normals.data(), vertexBytes);
    if (!g.rampCoordinates.empty()) {
        uploadBuffer(mesh.rampCoordinateBuffer, GL_ARRAY_BUFFER, g.rampCoordinates.data(),
                     g.rampCoordinates.size() * sizeof(float));
        uploadRampTexture(mesh.rampTexture, mesh.style.ramp);
    } else {
        mesh.rampCoordinateBuffer.reset();
        mesh.rampTexture.reset();
    }
    mesh.builtTriangleCount = g.triangleCount;
    if (mesh.result && mesh.style.arrowScale > 0) {
        VectorFieldGeometry arrows = computeMeshResultArrows(mesh, *mesh.result, mesh.minX, mesh.minY);
        // The surface is already uploaded by now: a failed arrow build keeps the old arrow buffers
        // and arrowVertexCount beside the new surface.
        if (arrows.failed) return;
        raiseSceneTop(ctx, arrows.positions);
        const size_t bytes = arrows.positions.size() * sizeof(float);
        uploadBuffer(mesh.arrowVertexBuffer, GL_ARRAY_BUFFER, arrows.positions.data(), bytes);
        uploadBuffer(mesh.arrowColorBuffer, GL_ARRAY_BUFFER, arrows.colors.data(), bytes);
        mesh.arrowVertexCount = arrows.vertexCount;
    }
}

float buildVectorFieldGeometry(ViewerContext& ctx, VectorFieldLayer& field,
                               const WindowSquare& square) {
    VectorFieldGeometry g = computeVectorFieldGeometry(field, square.x0, square.y0, square.side,
                                                       square.side, field.xll, field.yll);
    // Nothing in the field changes when no cell was built.
    if (g.empty || g.failed) return -1.0f;
    raiseSceneTop(ctx, g.positions);
    field.vertexCount = g.vertexCount;
    const size_t bytes = g.positions.size() * sizeof(float);
    uploadBuffer(field.vertexBuffer, GL_ARRAY_BUFFER, g.positions.data(), bytes);
    uploadBuffer(field.colorBuffer, GL_ARRAY_BUFFER, g.colors.data(), bytes);
    // 0 whatever the heights, unlike the grid builder's greatest z.
    return 0.0f;
}

void buildVectorGeometry(ViewerContext& ctx, VectorLayer& layer) {
    VectorGeometry g = computeVectorGeometry(layer, layer.minX, layer.minY);
    if (g.failed) return;
    raiseSceneTop(ctx, g.positions);
    try {
        // Lengths are appended to those already held, not replaced. If that allocation fails the
        // failure is reported and nothing is uploaded, vertexCount included.
        layer.lineLengths.insert(layer.lineLengths.end(), g.lineLengths.begin(),
                                 g.lineLengths.end());
    } catch (const std::bad_alloc&) {
        reportAllocationFailure(AllocatedKind::ints);
        return;
    }
    // The buffers hold exactly the vertices built; drawing reads vertexCount.
    layer.vertexCount = g.vertexCount;
    const size_t vertexBytes = g.positions.size() * sizeof(float);
    uploadBuffer(layer.vertexBuffer, GL_ARRAY_BUFFER, g.positions.data(), vertexBytes);
    uploadBuffer(layer.indexBuffer, GL_ELEMENT_ARRAY_BUFFER, g.indices.data(),
                 g.indices.size() * sizeof(uint32_t));
    uploadBuffer(layer.colorBuffer, GL_ARRAY_BUFFER, g.colors.data(), vertexBytes);
}

float buildMissingIndexSets(ViewerContext& ctx, GridLayer& grid) {
    const bool lines = grid.showRowLines || grid.showColumnLines;
    // A rebuild is needed only when a shown set lacks its indices: showTriangles without
    // hasTriangleIndices rebuilds, while hidden quads need none.
    if ((!lines || grid.hasLineIndices) && (!grid.showTriangles || grid.hasTriangleIndices) &&
        (!grid.showQuads || grid.hasQuadIndices))
        return 0.0f;
    WindowSquare square;
    square.x0 = grid.builtX0;
    square.y0 = grid.builtY0;
    square.side = grid.builtSide;
    // For a grid built through uploadGridGeometry, asking for all three sets leaves every
    // has-indices flag true.
    return buildGridGeometry(ctx, grid, square, true, true, true);
}

void releaseGrid(GridLayer& grid) {
    // Counts, the built window and the index-set flags are not reset here.
    grid.values.reset();
    grid.vertexBuffer.reset();
    grid.colorBuffer.reset();
    grid.normalBuffer.reset();
    grid.rowLineIndexBuffer.reset();
    grid.columnLineIndexBuffer.reset();
    grid.triangleIndexBuffer.reset();
    grid.quadIndexBuffer.reset();
    grid.rampCoordinateBuffer.reset();
    grid.rampTexture.reset();
}

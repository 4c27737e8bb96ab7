/*
 * Moves a grid's computed geometry into its GL buffers. uploadGridGeometry first records the
 * window square and the requested index sets in the layer. It then copies the counts and uploads
 * positions, colours, normals, the requested index lists and the ramp data. Last, it records the
 * geometry's centre in the context's window. raiseSceneTop feeds the highest z into ctx.sceneTopZ
 * along the way.
 */
#include "render/grid_upload.h"

#include <GL/glew.h>

#include "geometry/grid_geometry.h"
#include "render/gl_buffers.h"

void raiseSceneTop(ViewerContext& ctx, const std::vector<float>& positions) {
    // Positions are packed x, y, z triples, so starting at 2 and stepping by 3 visits every z:
    // {1,2,5, 3,4,9} checks 5 and 9. The top only rises; an empty list leaves it unchanged.
    for (size_t k = 2; k < positions.size(); k += 3)
        if (positions[k] > ctx.sceneTopZ) ctx.sceneTopZ = positions[k];
}

float uploadGridGeometry(ViewerContext& ctx, GridLayer& layer, GridGeometry& g,
                         const WindowSquare& square, bool buildLines, bool buildTriangles,
                         bool buildQuads) {
    // Leaving before any write keeps the layer's previous window, counts and buffers intact.
    if (g.empty || g.failed) return -1.0f;
    layer.builtX0 = square.x0;
    layer.builtY0 = square.y0;
    layer.builtSide = square.side;
    layer.hasLineIndices = buildLines;
    layer.hasTriangleIndices = buildTriangles;
    layer.hasQuadIndices = buildQuads;

    raiseSceneTop(ctx, g.positions);
    layer.vertexCount = g.vertexCount;
    layer.triangleIndexCount = static_cast<int32_t>(g.triangleIndices.size());
    layer.quadIndexCount = static_cast<int32_t>(g.quadIndices.size());
    // A negative surface count means every index is a surface index: -1 with 600 triangle indices
    // gives 600.
    layer.surfaceTriangleIndexCount =
        g.surfaceTriangleIndices >= 0 ? static_cast<int32_t>(g.surfaceTriangleIndices) : layer.triangleIndexCount;
    layer.surfaceQuadIndexCount =
        g.surfaceQuadIndices >= 0 ? static_cast<int32_t>(g.surfaceQuadIndices) : layer.quadIndexCount;
    // Colours and normals are uploaded with the positions' byte count, so each list must hold as
    // many floats as positions does.
    const size_t vertexBytes = g.positions.size() * sizeof(float);
    uploadBuffer(layer.vertexBuffer, GL_ARRAY_BUFFER, g.positions.data(), vertexBytes);
    uploadBuffer(layer.colorBuffer, GL_ARRAY_BUFFER, g.colors.data(), vertexBytes);
    if (buildLines) {
        layer.rowLineLengths = std::move(g.rowLineLengths);
        layer.columnLineLengths = std::move(g.columnLineLengths);
        uploadBuffer(layer.rowLineIndexBuffer, GL_ELEMENT_ARRAY_BUFFER, g.rowLineIndices.data(),
                     g.rowLineIndices.size() * sizeof(uint32_t));
        uploadBuffer(layer.columnLineIndexBuffer, GL_ELEMENT_ARRAY_BUFFER,
                     g.columnLineIndices.data(), g.columnLineIndices.size() * sizeof(uint32_t));
    }
    if (buildTriangles)
        uploadBuffer(layer.triangleIndexBuffer, GL_ELEMENT_ARRAY_BUFFER, g.triangleIndices.data(),
                     g.triangleIndices.size() * sizeof(uint32_t));
    if (buildQuads)
        uploadBuffer(layer.quadIndexBuffer, GL_ELEMENT_ARRAY_BUFFER, g.quadIndices.data(),
                     g.quadIndices.size() * sizeof(uint32_t));
    uploadBuffer(layer.normalBuffer, GL_ARRAY_BUFFER, g.normals.data(), vertexBytes);
    // Without ramp coordinates the buffer and texture are dropped, so the layer keeps no ramp data
    // from an earlier build.
    if (!g.rampCoordinates.empty()) {
        uploadBuffer(layer.rampCoordinateBuffer, GL_ARRAY_BUFFER, g.rampCoordinates.data(),
                     g.rampCoordinates.size() * sizeof(float));
        uploadRampTexture(layer.rampTexture, layer.style.ramp);
    } else {
        layer.rampCoordinateBuffer.reset();
        layer.rampTexture.reset();
    }
    recordWindowBuild(ctx.window, std::nullopt, WindowCentre{g.centreX, g.centreY});
    return g.maxZ;
}

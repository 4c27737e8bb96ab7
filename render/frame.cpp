#include "render/frame.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "geometry/lod_depth_range.h"
#include "geometry/view_fit.h"
#include "model/context.h"
#include "model/lod_tile_buffers.h"
#include "model/mesh_result_layer.h"
#include "render/gl_setup.h"
#include "render/map_furniture_draw.h"

constexpr double kPi = 3.14159265358979;

void computeLookVector(double headingDegrees, double pitchDegrees, float out[3]) {
    double hr = headingDegrees * 3.14159265359 / 180;
    double a = 1.570796326795 - hr;
    double pr = pitchDegrees * 3.14159265359 / 180;
    out[0] = static_cast<float>(std::cos(a) * std::cos(pr) * 100);
    out[1] = static_cast<float>(std::sin(a) * std::cos(pr) * 100);
    out[2] = static_cast<float>(std::sin(pr) * 100);
}

static void bindArrays(const GLBuffer& vertexBuffer, const GLBuffer& colorBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer.name());
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer.name());
    glColorPointer(3, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
}

static void bindNormals(const GLBuffer& normalBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer.name());
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_NORMAL_ARRAY);
}

// One line strip per run, all runs in a single call.
static void drawStrips(const GLBuffer& indexBuffer, const std::vector<int32_t>& lengths) {
    if (lengths.empty()) return;
    std::vector<GLsizei> counts(lengths.size());
    std::vector<const void*> offsets(lengths.size());
    size_t offset = 0;
    for (size_t r = 0; r < lengths.size(); ++r) {
        counts[r] = lengths[r];
        offsets[r] = reinterpret_cast<const void*>(offset * sizeof(GLuint));
        offset += static_cast<size_t>(lengths[r]);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer.name());
    glMultiDrawElements(GL_LINE_STRIP, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                        static_cast<GLsizei>(counts.size()));
}

static void drawLitElements(GLuint lightingProgram, GLenum mode, const GLBuffer& indexBuffer,
                            const GLBuffer& normalBuffer, GLsizei count) {
    glUseProgram(lightingProgram);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer.name());
    bindNormals(normalBuffer);
    glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_NORMAL_ARRAY);
    glUseProgram(0);
}

static void drawDecorations(const ViewerContext& ctx, OverlayTextFn overlayText) {
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(100, 0, 0);
    glColor3f(0, 1, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 100, 0);
    glColor3f(0, 0, 1);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, 100);
    glColor3f(1, 1, 1);
    glVertex3f(100, 0, 0);
    glVertex3f(100, 100, 0);
    glVertex3f(100, 100, 0);
    glVertex3f(0, 100, 0);
    glEnd();

    drawScreenText(activeLayerName(ctx), overlayText, 1, 0, 0, -1, -1);
}

void drawScreenText(const std::string& text, OverlayTextFn overlayText, float red, float green, float blue,
                    float x, float y) {
    if (!overlayText) return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(red, green, blue);
    glRasterPos2f(x, y);
    overlayText(text);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// A ramp-coloured grid's faces look their colour up per pixel: the ramp
// coordinate of every vertex and the ramp's texture.
static void bindRamp(const GLTexture& rampTexture, const GLBuffer& rampCoordinateBuffer) {
    glActiveTexture(GL_TEXTURE0 + kRampTextureUnit);
    glBindTexture(GL_TEXTURE_1D, rampTexture.name());
    glBindBuffer(GL_ARRAY_BUFFER, rampCoordinateBuffer.name());
    glVertexAttribPointer(kRampCoordinateAttribute, 1, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(kRampCoordinateAttribute);
}

static void unbindRamp() {
    glDisableVertexAttribArray(kRampCoordinateAttribute);
    glBindTexture(GL_TEXTURE_1D, 0);
}

// One set of a grid's buffers: its own, or one of its lod tiles'.
struct GridBuffers {
    const GLBuffer& vertices;
    const GLBuffer& colors;
    const GLBuffer& normals;
    const GLBuffer& rampCoordinates;
    const GLBuffer& triangles;
    const GLBuffer& quads;
    GLsizei vertexCount, triangleIndexCount, quadIndexCount;
    bool lines;  // the grid's own buffers hold its line sets
};

// arrowsAbove: the scene has vector fields, whose arrows run a few
// centimetres above the grids they stand on.
static void drawGridBuffers(const GridLayer& grid, const GridBuffers& b, int dragging, GLuint flatProgram,
                            GLuint rampProgram, bool arrowsAbove) {
    const bool rampLit = grid.style.rampReady && rampProgram != 0 && b.rampCoordinates && grid.rampTexture;
    const GLuint lightingProgram = rampLit ? rampProgram : flatProgram;
    bindArrays(b.vertices, b.colors);
    if (grid.showPoints || dragging == 1) {
        bindNormals(b.normals);
        glDrawArrays(GL_POINTS, 0, b.vertexCount);
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (dragging == 0) {
        // A stacked layer lies a few centimetres above the grid it is stacked
        // on: its faces win depth ties over that grid's. Lines take no
        // polygon offset, so under arrows the other grids' faces step back
        // instead: by their depth slope, as a pixel of a sloped face seen
        // from afar spans more height than the arrows stand above it.
        const bool offset = grid.add || arrowsAbove;
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            if (grid.add) glPolygonOffset(-1, -2);
            else glPolygonOffset(1, 2);
        }
        if (rampLit && (grid.showTriangles || grid.showQuads)) bindRamp(grid.rampTexture, b.rampCoordinates);
        if (grid.showTriangles)
            drawLitElements(lightingProgram, GL_TRIANGLES, b.triangles, b.normals, b.triangleIndexCount);
        if (grid.showQuads) drawLitElements(lightingProgram, GL_QUADS, b.quads, b.normals, b.quadIndexCount);
        if (rampLit && (grid.showTriangles || grid.showQuads)) unbindRamp();
        if (offset) glDisable(GL_POLYGON_OFFSET_FILL);
        if (b.lines && grid.showRowLines) drawStrips(grid.rowLineIndexBuffer, grid.rowLineLengths);
        if (b.lines && grid.showColumnLines) drawStrips(grid.columnLineIndexBuffer, grid.columnLineLengths);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

static void drawGrid(const GridLayer& grid, int dragging, GLuint flatProgram, GLuint rampProgram,
                     bool arrowsAbove) {
    const bool skirts = !grid.lodSkirtsHidden;
    if (grid.lodTiles.empty()) {
        drawGridBuffers(grid,
                        {grid.vertexBuffer, grid.colorBuffer, grid.normalBuffer, grid.rampCoordinateBuffer,
                         grid.triangleIndexBuffer, grid.quadIndexBuffer, grid.vertexCount,
                         skirts ? grid.triangleIndexCount : grid.surfaceTriangleIndexCount,
                         skirts ? grid.quadIndexCount : grid.surfaceQuadIndexCount, true},
                        dragging, flatProgram, rampProgram, arrowsAbove);
        return;
    }
    for (const auto& t : grid.lodTiles)
        drawGridBuffers(grid,
                        {t->vertices, t->colors, t->normals, t->rampCoordinates, t->triangleIndices, t->quadIndices,
                         t->vertexCount, skirts ? t->triangleIndexCount : t->surfaceTriangleIndexCount,
                         skirts ? t->quadIndexCount : t->surfaceQuadIndexCount, false},
                        dragging, flatProgram, rampProgram, arrowsAbove);
}

static void drawVectorLayer(const VectorLayer& layer, int dragging) {
    bindArrays(layer.vertexBuffer, layer.colorBuffer);
    if (layer.showPoints || dragging == 1) glDrawArrays(GL_POINTS, 0, layer.vertexCount);
    if (layer.showLines && dragging == 0) drawStrips(layer.indexBuffer, layer.lineLengths);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// A water surface lies a threshold above the bed it is drawn over: like a
// stacked grid it wins depth ties with the bed's faces.
static bool stackedMesh(const MeshLayer& mesh) {
    return mesh.result && mesh.result->drawing == MeshResultDrawing::Water;
}

static void drawMesh(const MeshLayer& mesh, int dragging, GLuint flatProgram, GLuint rampProgram) {
    const bool rampLit = mesh.style.rampReady && rampProgram != 0 && mesh.rampCoordinateBuffer && mesh.rampTexture;
    const GLuint lightingProgram = rampLit ? rampProgram : flatProgram;
    GLsizei corners = 3 * mesh.builtTriangleCount;
    bindArrays(mesh.vertexBuffer, mesh.colorBuffer);
    if (mesh.showPoints || dragging == 1) {
        glDrawArrays(GL_POINTS, 0, corners);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    if (dragging == 0 && (mesh.showWireframe || mesh.showSurface)) {
        auto litPass = [&] {
            if (rampLit) bindRamp(mesh.rampTexture, mesh.rampCoordinateBuffer);
            glUseProgram(lightingProgram);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.colorBuffer.name());
            glColorPointer(3, GL_FLOAT, 0, nullptr);
            glEnableClientState(GL_COLOR_ARRAY);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer.name());
            bindNormals(mesh.normalBuffer);
            glDrawElements(GL_TRIANGLES, corners, GL_UNSIGNED_INT, nullptr);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
            glUseProgram(0);
            if (rampLit) unbindRamp();
        };
        if (mesh.showWireframe) {
            glEnable(GL_POLYGON_OFFSET_LINE);
            glPolygonOffset(-1, -1);
            glPolygonMode(GL_FRONT, GL_LINE);
            litPass();
            glDisable(GL_POLYGON_OFFSET_LINE);
            glPolygonMode(GL_FRONT, GL_FILL);
        }
        if (mesh.showSurface) {
            if (stackedMesh(mesh)) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(-1, -2);
            }
            litPass();
            if (stackedMesh(mesh)) glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    if (dragging == 0 && mesh.arrowVertexCount > 0 && (mesh.showWireframe || mesh.showSurface)) {
        bindArrays(mesh.arrowVertexBuffer, mesh.arrowColorBuffer);
        glDrawArrays(GL_LINES, 0, mesh.arrowVertexCount);
        glDisableClientState(GL_COLOR_ARRAY);
    }
}

static void drawVectorField(const VectorFieldLayer& field) {
    bindArrays(field.vertexBuffer, field.colorBuffer);
    glDrawArrays(GL_LINES, 0, field.vertexCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

std::string activeLayerName(const ViewerContext& ctx) {
    const ViewState& view = ctx.view;
    if (view.activeLayerKind == kindGrid) return ctx.layers.grids[view.activeLayerIndex].name;
    if (view.activeLayerKind == kindMesh) return ctx.layers.meshes[view.activeLayerIndex].name;
    if (view.activeLayerKind == kindVector) return ctx.layers.vectors[view.activeLayerIndex].name;
    return std::string();
}

void drawFrame(const ViewerContext& ctx, OverlayTextFn overlayText) {
    const Camera& camera = ctx.camera;
    const ViewState& view = ctx.view;
    applyProjection(ctx);
    // The view flags are the only record of background and shading (keys k
    // and u write them): every frame sets both from them.
    const float background = view.blackBackground ? 0.0f : 1.0f;
    glClearColor(background, background, background, 1);
    glShadeModel(view.smoothShading ? GL_SMOOTH : GL_FLAT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    float lookVector[3];
    computeLookVector(camera.heading, camera.pitch, lookVector);

    // Set under the identity model-view matrix with w = 0: a directional light
    // fixed relative to the eye.
    const GLfloat diffuse[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {1, 1, 1, 1};
    const GLfloat ambient[4] = {0, 0.1f, 0, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    const GLfloat lightPosition[4] = {static_cast<float>(camera.x), static_cast<float>(camera.y),
                                      static_cast<float>(camera.z), 0};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);

    // The eye stands at x = y = 0; every layer is moved there by its own
    // origin's offset from the camera, taken in double precision, so the
    // picture is as fine as the distance to the camera allows, not the
    // scene's extent.
    // Straight up or down the view runs along +z, which then sets no up: the
    // frame's top is the heading's way (for a view down) instead.
    double up[3] = {0, 0, 1};
    if (std::fabs(std::cos(camera.pitch * kPi / 180)) < 1e-4) {
        const ViewAxes axes = viewAxes(camera.heading, camera.pitch);
        std::copy(axes.up, axes.up + 3, up);
    }
    gluLookAt(0, 0, camera.z, lookVector[0], lookVector[1], camera.z + lookVector[2], up[0], up[1], up[2]);
    glMatrixMode(GL_MODELVIEW);
    if (view.worldLight) {
        // Set under the view matrix: the direction stays put in the world.
        const GLfloat worldLight[4] = {static_cast<float>(view.lightX), static_cast<float>(view.lightY),
                                       static_cast<float>(view.lightZ), 0};
        glLightfv(GL_LIGHT0, GL_POSITION, worldLight);
    }

    if (!view.capturing) {
        glPushMatrix();
        glTranslated(-camera.x, -camera.y, 0);  // the axes stand at the scene origin
        drawDecorations(ctx, overlayText);
        glPopMatrix();
    }

    glPushMatrix();
    if (view.exaggeration != 1) {
        glTranslated(0, 0, view.lowestZ);
        glScaled(1, 1, view.exaggeration);
        glTranslated(0, 0, -view.lowestZ);
    }
    const GLuint program = view.lightingProgram;
    auto placed = [&](const auto& layer, auto draw) {
        const LayerOrigin origin = layerOrigin(layer);
        glPushMatrix();
        glTranslated((origin.x - ctx.sceneOriginX) - camera.x, (origin.y - ctx.sceneOriginY) - camera.y, 0);
        draw(layer);
        glPopMatrix();
    };
    for (const GridLayer& grid : ctx.layers.grids)
        placed(grid, [&](const GridLayer& g) {
            drawGrid(g, view.dragging, program, view.rampLightingProgram, !ctx.layers.vectorFields.empty());
        });
    for (const VectorLayer& layer : ctx.layers.vectors)
        placed(layer, [&](const VectorLayer& l) { drawVectorLayer(l, view.dragging); });
    for (const MeshLayer& mesh : ctx.layers.meshes)
        placed(mesh, [&](const MeshLayer& m) { drawMesh(m, view.dragging, program, view.rampLightingProgram); });
    for (const VectorFieldLayer& field : ctx.layers.vectorFields)
        placed(field, [&](const VectorFieldLayer& f) { drawVectorField(f); });
    glPopMatrix();

    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Images get the legend composited at their own scale after capture.
    if (!view.capturing) drawWindowLegends(view);
}

// Layers drawn a few centimetres above the terrain: stacked grids and vector
// fields (their arrows stand 0.05 above their base).
static bool hasStackedLayer(const ViewerContext& ctx) {
    for (const GridLayer& grid : ctx.layers.grids)
        if (grid.add) return true;
    for (const MeshLayer& mesh : ctx.layers.meshes)
        if (stackedMesh(mesh) || mesh.arrowVertexCount > 0) return true;
    return !ctx.layers.vectorFields.empty();
}

// The near plane stacked layers need (see nearPlane).
static double nearStackedPlane(const ViewerContext& ctx) {
    constexpr double kDefault = 0.1, kLargest = 1000;
    // Only scenes with stacked layers need the precision; the others keep
    // their pictures exactly.
    if (!hasStackedLayer(ctx)) return kDefault;
    double top = ctx.sceneTopZ;
    if (!ctx.view.capturing) top = std::max(top, 100.0);  // the axes
    const double clearance = ctx.camera.z - top;
    if (!(clearance > 0)) return kDefault;
    // Every drawn point lies below the top, so at least `clearance` from the
    // eye; seen at the view's widest angle its depth is at least that times
    // the angle's cosine.
    const double tanV = std::tan(30.0 * kPi / 180);
    const double tanH = tanV * ctx.view.windowWidth / ctx.view.windowHeight;
    const double cosCorner = 1 / std::sqrt(1 + tanH * tanH + tanV * tanV);
    return std::clamp(0.9 * cosCorner * clearance, kDefault, kLargest);
}

double farPlane(const ViewerContext& ctx) {
    // Level-of-detail terrain is drawn whole: the plane moves out to its
    // farthest corner (a little beyond, for rounding).
    return std::max(ctx.view.farPlane, 1.01 * lodTerrainFarthest(ctx));
}

double nearPlane(const ViewerContext& ctx) {
    // A far plane moved out to take in a whole domain keeps the depth
    // buffer's precision with the near plane moved out alike.
    const double farZ = farPlane(ctx);
    if (farZ > 10000) return std::max(farZ / 10000, nearStackedPlane(ctx));
    return nearStackedPlane(ctx);
}

void applyProjection(const ViewerContext& ctx) {
    const ViewState& view = ctx.view;
    const double nearZ = nearPlane(ctx), farZ = farPlane(ctx);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (view.tileFactor <= 1) {
        gluPerspective(60, static_cast<float>(view.windowWidth) / static_cast<float>(view.windowHeight),
                       nearZ, farZ);
    } else {
        // The frustum gluPerspective builds, cut into tileFactor^2 equal parts.
        const double aspect = static_cast<float>(view.windowWidth) / static_cast<float>(view.windowHeight);
        const double top = nearZ * std::tan(30.0 * kPi / 180), right = top * aspect;
        const double stepX = 2 * right / view.tileFactor, stepY = 2 * top / view.tileFactor;
        glFrustum(-right + view.tileA * stepX, -right + (view.tileA + 1) * stepX,
                  -top + view.tileB * stepY, -top + (view.tileB + 1) * stepY, nearZ, farZ);
    }
    glMatrixMode(GL_MODELVIEW);
}

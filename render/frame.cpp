#include "render/frame.h"

#include <cmath>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GL/freeglut.h>

#include "app/scene_state.h"

void computeLookVector(double headingDegrees, double pitchDegrees, float out[3]) {
    double hr = headingDegrees * 3.14159265359 / 180;
    double a = 1.570796326795 - hr;
    double pr = pitchDegrees * 3.14159265359 / 180;
    out[0] = static_cast<float>(std::cos(a) * std::cos(pr) * 100);
    out[1] = static_cast<float>(std::sin(a) * std::cos(pr) * 100);
    out[2] = static_cast<float>(std::sin(pr) * 100);
}

static void bindArrays(GLName vertexBuffer, GLName colorBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glColorPointer(3, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
}

static void bindNormals(GLName normalBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_NORMAL_ARRAY);
}

// One line strip per run, all runs in a single call.
static void drawStrips(GLName indexBuffer, const std::vector<int32_t>& lengths) {
    if (lengths.empty()) return;
    std::vector<GLsizei> counts(lengths.size());
    std::vector<const void*> offsets(lengths.size());
    size_t offset = 0;
    for (size_t r = 0; r < lengths.size(); ++r) {
        counts[r] = lengths[r];
        offsets[r] = reinterpret_cast<const void*>(offset * sizeof(GLuint));
        offset += static_cast<size_t>(lengths[r]);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glMultiDrawElements(GL_LINE_STRIP, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                        static_cast<GLsizei>(counts.size()));
}

static void drawLitElements(GLenum mode, GLName indexBuffer, GLName normalBuffer, GLsizei count) {
    glUseProgram(lightingProgram);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    bindNormals(normalBuffer);
    glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_NORMAL_ARRAY);
    glUseProgram(0);
}

static void drawDecorations() {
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

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glRasterPos2f(-1, -1);
    std::string text;
    if (activeLayerKind == kindGrid) text = gridLayers[activeLayerIndex].name;
    if (activeLayerKind == kindMesh) text = meshLayers[activeLayerIndex].name;
    if (activeLayerKind == kindVector) text = vectorLayers[activeLayerIndex].name;
    for (unsigned char c : text) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, c);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

static void drawGrid(const GridLayer& grid) {
    bindArrays(grid.vertexBuffer, grid.colorBuffer);
    if (grid.showPoints || dragging == 1) {
        bindNormals(grid.normalBuffer);
        glDrawArrays(GL_POINTS, 0, grid.vertexCount);
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (dragging == 0) {
        if (grid.showTriangles)
            drawLitElements(GL_TRIANGLES, grid.triangleIndexBuffer, grid.normalBuffer,
                            grid.triangleIndexCount);
        if (grid.showQuads)
            drawLitElements(GL_QUADS, grid.quadIndexBuffer, grid.normalBuffer, grid.quadIndexCount);
        if (grid.showRowLines) drawStrips(grid.rowLineIndexBuffer, grid.rowLineLengths);
        if (grid.showColumnLines) drawStrips(grid.columnLineIndexBuffer, grid.columnLineLengths);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

static void drawVectorLayer(const VectorLayer& layer) {
    bindArrays(layer.vertexBuffer, layer.colorBuffer);
    if (layer.showPoints || dragging == 1) glDrawArrays(GL_POINTS, 0, layer.vertexCount);
    if (layer.showLines && dragging == 0) drawStrips(layer.indexBuffer, layer.lineLengths);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

static void drawMesh(const MeshLayer& mesh) {
    GLsizei corners = 3 * mesh.builtTriangleCount;
    bindArrays(mesh.vertexBuffer, mesh.colorBuffer);
    if (mesh.showPoints || dragging == 1) {
        glDrawArrays(GL_POINTS, 0, corners);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    if (dragging == 0 && (mesh.showWireframe || mesh.showSurface)) {
        auto litPass = [&] {
            glUseProgram(lightingProgram);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.colorBuffer);
            glColorPointer(3, GL_FLOAT, 0, nullptr);
            glEnableClientState(GL_COLOR_ARRAY);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
            bindNormals(mesh.normalBuffer);
            glDrawElements(GL_TRIANGLES, corners, GL_UNSIGNED_INT, nullptr);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
            glUseProgram(0);
        };
        if (mesh.showWireframe) {
            glEnable(GL_POLYGON_OFFSET_LINE);
            glPolygonOffset(-1, -1);
            glPolygonMode(GL_FRONT, GL_LINE);
            litPass();
            glDisable(GL_POLYGON_OFFSET_LINE);
            glPolygonMode(GL_FRONT, GL_FILL);
        }
        if (mesh.showSurface) litPass();
    }
}

static void drawVectorField(const VectorFieldLayer& field) {
    bindArrays(field.vertexBuffer, field.colorBuffer);
    glDrawArrays(GL_LINES, 0, field.vertexCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    computeLookVector(heading, pitch, lookVector);

    // Set under the identity model-view matrix with w = 0: a directional light
    // fixed relative to the eye.
    const GLfloat diffuse[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {1, 1, 1, 1};
    const GLfloat ambient[4] = {0, 0.1f, 0, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    lightPosition[0] = static_cast<float>(cameraX);
    lightPosition[1] = static_cast<float>(cameraY);
    lightPosition[2] = static_cast<float>(cameraZ);
    lightPosition[3] = 0;
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);

    gluLookAt(cameraX, cameraY, cameraZ, cameraX + lookVector[0], cameraY + lookVector[1],
              cameraZ + lookVector[2], 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);

    if (!capturing) drawDecorations();

    for (const GridLayer& grid : gridLayers) drawGrid(grid);
    for (const VectorLayer& layer : vectorLayers) drawVectorLayer(layer);
    for (const MeshLayer& mesh : meshLayers) drawMesh(mesh);
    for (const VectorFieldLayer& field : vectorFieldLayers) drawVectorField(field);

    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glutSwapBuffers();
}

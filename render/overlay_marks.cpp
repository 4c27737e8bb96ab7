#include "render/overlay_marks.h"

#include <GL/glew.h>

void drawCornerText(const std::string& text, OverlayTextFn overlayText, int width, int height) {
    if (text.empty() || width <= 0 || height <= 0) return;
    // 6 pixels from the left edge, the baseline 18 pixels under the top (the
    // bitmap font is 15 pixels high).
    drawScreenText(text, overlayText, 1, 1, 0, -1 + 12.0f / width, 1 - 36.0f / height);
}

void drawProbeMarker(double x, double y, double z) {
    GLfloat size = 1;
    glGetFloatv(GL_POINT_SIZE, &size);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    glPointSize(11);
    glBegin(GL_POINTS);
    glColor3f(0, 0, 0);
    glVertex3d(x, y, z);
    glEnd();
    glPointSize(7);
    glBegin(GL_POINTS);
    glColor3f(1, 1, 0);
    glVertex3d(x, y, z);
    glEnd();
    glPointSize(size);
    if (depth) glEnable(GL_DEPTH_TEST);
}

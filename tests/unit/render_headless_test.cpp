#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "render/offscreen_target.h"
#include "tests/support/headless_gl.h"

namespace {

struct Rgb {
    int r, g, b;
};

void expectPixel(const std::vector<uint8_t>& image, int width, int x, int yFromTop, Rgb want) {
    const uint8_t* p = &image[(static_cast<size_t>(yFromTop) * width + x) * 3];
    EXPECT_NEAR(p[0], want.r, 2) << "at " << x << "," << yFromTop;
    EXPECT_NEAR(p[1], want.g, 2) << "at " << x << "," << yFromTop;
    EXPECT_NEAR(p[2], want.b, 2) << "at " << x << "," << yFromTop;
}

// The colour comes from the light's diffuse term, set with glLightfv: this
// needs a compatibility profile, like the viewer's lighting program.
GLuint lightColourProgram() {
    const char* vertex = "void main() { gl_Position = ftransform(); }";
    const char* fragment = "void main() { gl_FragColor = gl_LightSource[0].diffuse; }";
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        EXPECT_TRUE(ok);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    return program;
}

}  // namespace

TEST(HeadlessGL, IsACompatibilityContextWithGLEWLoaded) {
    ASSERT_NE(glGetString(GL_VERSION), nullptr);
    EXPECT_TRUE(GLEW_VERSION_2_0);
    EXPECT_TRUE(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object);
    if (GLEW_VERSION_3_2) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        EXPECT_TRUE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << glGetString(GL_VERSION);
    }
}

// Red (near, from a buffer object and the lighting program) over green (far,
// immediate mode, drawn later): with depth testing red must stay on top where
// they overlap, in both depth formats; blue is the cleared background.
TEST(HeadlessGL, DrawsWithDepthTestIntoTheFramebufferAndReadsRowsTopDown) {
    const int width = 61, height = 40;  // 61 * 3 is not a multiple of 4
    for (DepthFormat format : {DepthFormat::Depth24, DepthFormat::Depth32F}) {
        OffscreenFramebuffer target;
        std::string error;
        ASSERT_TRUE(createOffscreenFramebuffer(target, 8, 8, format, error)) << error;
        ASSERT_TRUE(resizeOffscreenFramebuffer(target, width, height, error)) << error;
        bindOffscreenFramebuffer(target);

        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);  // z = 0.5 is nearer than z = -0.5
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();

        // Left half of the image, near: a rectangle of two triangles.
        const float red[] = {-1, -1, 0.5f, 0, -1, 0.5f, 0, 1, 0.5f, -1, -1, 0.5f, 0, 1, 0.5f, -1, 1, 0.5f};
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof red, red, GL_STATIC_DRAW);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        const float lightRed[] = {1, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, lightRed);
        GLuint program = lightColourProgram();
        glUseProgram(program);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glUseProgram(0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
        glDeleteProgram(program);

        // Upper half of the image, far.
        glColor3f(0, 1, 0);
        glBegin(GL_TRIANGLES);
        glVertex3f(-1, 0, -0.5f); glVertex3f(1, 0, -0.5f); glVertex3f(1, 1, -0.5f);
        glVertex3f(-1, 0, -0.5f); glVertex3f(1, 1, -0.5f); glVertex3f(-1, 1, -0.5f);
        glEnd();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        std::vector<uint8_t> image(static_cast<size_t>(width) * height * 3, 7);
        ASSERT_TRUE(readOffscreenRgbTopDown(target, image.data()));
        expectPixel(image, width, 5, 5, {255, 0, 0});                    // upper left: both, red wins
        expectPixel(image, width, 5, height - 5, {255, 0, 0});           // lower left: red only
        expectPixel(image, width, width - 5, 5, {0, 255, 0});            // upper right: green only
        expectPixel(image, width, width - 5, height - 5, {0, 0, 255});   // lower right: background
        expectPixel(image, width, width - 1, height - 1, {0, 0, 255});   // last byte of the buffer
        destroyOffscreenFramebuffer(target);
        EXPECT_EQ(target.framebuffer, 0u);
    }
}

TEST(HeadlessGL, RefusesImpossibleSizesWithAMessage) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{maxSize + 1, 10}}) {
        OffscreenFramebuffer target;
        std::string error;
        EXPECT_FALSE(createOffscreenFramebuffer(target, w, h, DepthFormat::Depth24, error));
        EXPECT_NE(error.find("size"), std::string::npos) << error;
        EXPECT_EQ(target.framebuffer, 0u);
    }
}

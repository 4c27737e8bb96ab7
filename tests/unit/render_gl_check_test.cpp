#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "render/gl_check.h"
#include "tests/support/headless_gl.h"

namespace {

void clearErrorFlags() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// A raised flag is named with the call before it and its place, once: the
// check clears what it reports.
TEST(GLCheck, NamesEachRaisedErrorOnce) {
    clearErrorFlags();
    MessageCapture messages;
    glEnable(0x7fff);  // no such capability
    EXPECT_EQ(reportGLErrors("glEnable", "here.cpp", 7), 1);
    EXPECT_EQ(messages.take(), "GL error 0x0500 after glEnable (here.cpp:7)\n");
    EXPECT_EQ(reportGLErrors("glEnable", "here.cpp", 8), 0);
    EXPECT_EQ(messages.text(), "");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The macro checks in Debug builds only; elsewhere it leaves the flag as the
// driver raised it.
TEST(GLCheck, MacroChecksInDebugBuildsOnly) {
    clearErrorFlags();
    MessageCapture messages;
    glEnable(0x7fff);
    VEMO_GL_CHECK("glEnable");
#ifdef NDEBUG
    EXPECT_EQ(messages.text(), "");
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
#else
    EXPECT_NE(messages.text().find("GL error 0x0500 after glEnable (" __FILE__ ":"), std::string::npos)
        << messages.text();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
#endif
}

// Both programs are handed their sources and link, raising no GL error on
// the way.
TEST(GLCheck, LightingProgramsLinkCleanly) {
    clearErrorFlags();
    MessageCapture messages;
    for (unsigned int program : {setupShaders(), setupRampShaders()}) {
        ASSERT_NE(program, 0u);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        GLint attached = 0;
        glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
        EXPECT_EQ(attached, 2);
        glDeleteProgram(program);
    }
    EXPECT_EQ(reportGLErrors("setup", __FILE__, __LINE__), 0) << messages.text();
}

}  // namespace

// Shared by the tests that draw in a headless GL context: one context for the
// whole test program, made before its first test and current on the thread
// that runs the tests; the lighting program linked without its (empty) log
// reaching the test's output; and a capture that fails the test when it
// cannot be had. Test files that include this header share a test program.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "output/image_capture.h"
#include "render/egl_context.h"
#include "render/gl_setup.h"
#include "tests/support/message_capture.h"

// Without a context every test of the program fails with the reason. With
// no display named, nothing can lean on an X or Wayland server by accident.
struct HeadlessGLEnvironment : testing::Environment {
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::string error;
        gl = createHeadlessGLContext(error);
        ASSERT_TRUE(gl) << error;
    }
    void TearDown() override { gl = HeadlessGLContext{}; }
    HeadlessGLContext gl;
};

inline testing::Environment* const headlessGLEnvironment =
    testing::AddGlobalTestEnvironment(new HeadlessGLEnvironment);

inline unsigned int linkLightingProgramQuietly() {
    MessageCapture quiet;
    return setupShaders();
}

inline CapturedImage captureOrFail(ViewerContext& ctx, int factor, CaptureMethod method) {
    CapturedImage image;
    std::string error;
    EXPECT_TRUE(captureImage(ctx, factor, method, image, error)) << error;
    return image;
}

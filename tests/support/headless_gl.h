// Shared by the tests that draw in a headless GL context: the lighting
// program linked without its (empty) log reaching the test's output, and a
// capture that fails the test when it cannot be had.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "output/image_capture.h"
#include "render/gl_setup.h"

inline unsigned int linkLightingProgramQuietly() {
    testing::internal::CaptureStdout();
    const unsigned int program = setupShaders();
    testing::internal::GetCapturedStdout();
    return program;
}

inline CapturedImage captureOrFail(ViewerContext& ctx, int factor, CaptureMethod method) {
    CapturedImage image;
    std::string error;
    EXPECT_TRUE(captureImage(ctx, factor, method, image, error)) << error;
    return image;
}

// The fitted view, checked with the matrices the frame itself sets up: every
// corner of the box inside the frame, the box's projection centred both ways
// and as wide or as high as the frame (within the fill).
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "geometry/view_fit.h"
#include "render/frame.h"
#include "tests/support/headless_gl.h"

namespace {

struct Projected {
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    bool allInside = true;
};

// The box's corners through the projection and model-view matrices drawFrame
// leaves behind for a camera at the fitted eye.
Projected projectWithFrame(const ViewBox& box, const FittedView& fitted, double heading, double pitch, int width,
                           int height) {
    ViewerContext ctx;
    ctx.sceneOriginX = box.minX - 1234.5;  // any origin: the frame works relative to it
    ctx.sceneOriginY = box.minY - 678.25;
    ctx.camera.x = fitted.x - ctx.sceneOriginX;
    ctx.camera.y = fitted.y - ctx.sceneOriginY;
    ctx.camera.z = fitted.z;
    ctx.camera.heading = heading;
    ctx.camera.pitch = pitch;
    ctx.view.windowWidth = width;
    ctx.view.windowHeight = height;
    ctx.view.capturing = true;
    ctx.view.farPlane = std::max(10000.0, fitted.farthest * 1.05);
    glViewport(0, 0, width, height);
    drawFrame(ctx, nullptr);
    double model[16], projection[16];
    GLint viewport[4] = {0, 0, width, height};
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    Projected p;
    for (int k = 0; k < 8; ++k) {
        const double x = (k & 1 ? box.maxX : box.minX) - ctx.sceneOriginX - ctx.camera.x;
        const double y = (k & 2 ? box.maxY : box.minY) - ctx.sceneOriginY - ctx.camera.y;
        const double z = k & 4 ? box.maxZ : box.minZ;
        double wx = 0, wy = 0, wz = 0;
        EXPECT_EQ(gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz), GL_TRUE);
        p.allInside = p.allInside && wx >= 0 && wx <= width && wy >= 0 && wy <= height && wz > 0 && wz < 1;
        p.left = std::min(p.left, wx);
        p.right = std::max(p.right, wx);
        p.bottom = std::min(p.bottom, wy);
        p.top = std::max(p.top, wy);
    }
    return p;
}

}  // namespace

TEST(ViewFit, TheBoxFillsTheFrameWithNoCornerOutside) {
    struct Domain {
        const char* name;
        ViewBox box;
    } domains[] = {
        {"wide", {500000, 4000000, 12, 530000, 4006000, 95}},
        {"tall", {-200, -9000, -3, 300, 1000, 40}},
        {"square", {10, 20, 0, 810, 820, 150}},
    };
    struct Angles {
        double heading, pitch;
    } angles[] = {{0, -45}, {0, -75}, {120, -30}, {0, -90}, {120, -90}, {300, -10}, {45, -89.5}};
    struct Frame {
        int width, height;
    } frames[] = {{1000, 1000}, {1600, 900}};
    for (const Domain& domain : domains)
        for (const Angles& a : angles)
            for (const Frame& frame : frames) {
                SCOPED_TRACE(std::string(domain.name) + " heading " + std::to_string(a.heading) + " pitch " +
                             std::to_string(a.pitch) + " frame " + std::to_string(frame.width) + "x" +
                             std::to_string(frame.height));
                FitRequest request;
                request.box = domain.box;
                request.heading = a.heading;
                request.pitch = a.pitch;
                request.width = frame.width;
                request.height = frame.height;
                const FittedView fitted = fitView(request);
                ASSERT_TRUE(fitted.ok);
                const Projected p = projectWithFrame(domain.box, fitted, a.heading, a.pitch, frame.width,
                                                     frame.height);
                EXPECT_TRUE(p.allInside);
                const double widthShare = (p.right - p.left) / frame.width;
                const double heightShare = (p.top - p.bottom) / frame.height;
                EXPECT_NEAR(std::max(widthShare, heightShare), request.fill, 0.005) << widthShare << " " << heightShare;
                // Centred: as much of the frame left free on either side, above as below.
                EXPECT_NEAR((p.left + p.right) / 2, frame.width / 2.0, 0.005 * frame.width);
                EXPECT_NEAR((p.bottom + p.top) / 2, frame.height / 2.0, 0.005 * frame.height);
            }
}

TEST(ViewFit, NoFitWithoutExtentOrHeading) {
    struct Case {
        const char* name;
        ViewBox box;
        double pitch;
        int width;
    } cases[] = {
        {"a single point", {5, 5, 0, 5, 5, 10}, -45, 1000},
        {"an upside-down box", {5, 5, 0, 4, 6, 10}, -45, 1000},
        {"a NaN corner", {5, 5, 0, NAN, 6, 10}, -45, 1000},
        {"straight up", {0, 0, 0, 10, 10, 1}, 90, 1000},
        {"upside down", {0, 0, 0, 10, 10, 1}, -120, 1000},
        {"no pixels", {0, 0, 0, 10, 10, 1}, -45, 0},
    };
    for (const Case& c : cases) {
        FitRequest request;
        request.box = c.box;
        request.pitch = c.pitch;
        request.width = c.width;
        EXPECT_FALSE(fitView(request).ok) << c.name;
    }
}

// Straight down the map is drawn with the heading's way at the frame's top:
// north at heading 0, east at 90, and so on.
TEST(ViewFit, APlanViewHasTheHeadingAtTheTop) {
    const ViewBox box{1000, 2000, 0, 1400, 2300, 20};
    const struct Case {
        double heading;
        double x, y;  // the midpoint of the box's edge that must be at the top
    } cases[] = {{0, 1200, 2300}, {90, 1400, 2150}, {180, 1200, 2000}, {270, 1000, 2150}};
    for (const Case& c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading));
        FitRequest request;
        request.box = box;
        request.heading = c.heading;
        request.pitch = -90;
        const FittedView fitted = fitView(request);
        ASSERT_TRUE(fitted.ok);
        ViewBox edge{c.x, c.y, box.maxZ, c.x, c.y, box.maxZ};
        const Projected top = projectWithFrame(edge, fitted, c.heading, -90, request.width, request.height);
        EXPECT_GT(top.bottom, 0.8 * request.height);
        EXPECT_NEAR(top.left, request.width / 2.0, 2);
    }
}

namespace {

// Points along the box's twelve edges, as the frame shows them (x from the
// left, y from the top): the outline of the box's picture runs along them.
std::vector<std::pair<double, double>> edgePixels(const ViewBox& box, const FittedView& fitted, double heading,
                                                  double pitch, int width, int height) {
    std::vector<std::pair<double, double>> pixels;
    const double lows[3] = {box.minX, box.minY, box.minZ}, highs[3] = {box.maxX, box.maxY, box.maxZ};
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 4; ++k)
            for (int step = 0; step <= 400; ++step) {
                double at[3], to[3];
                for (int i = 0, bit = 0; i < 3; ++i) {
                    if (i == axis) {
                        at[i] = to[i] = lows[i] + (highs[i] - lows[i]) * step / 400.0;
                        continue;
                    }
                    at[i] = to[i] = (k >> bit++) & 1 ? highs[i] : lows[i];
                }
                const Projected p =
                    projectWithFrame(ViewBox{at[0], at[1], at[2], to[0], to[1], to[2]}, fitted, heading, pitch,
                                     width, height);
                pixels.push_back({p.left, height - p.bottom});
            }
    return pixels;
}

int pixelsInside(const std::vector<std::pair<double, double>>& pixels, const FrameRect& rect) {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [&](const auto& p) {
        return p.first >= rect.left && p.first <= rect.right && p.second >= rect.top && p.second <= rect.bottom;
    }));
}

}  // namespace

// A rectangle the plain fit reaches into (a legend) is kept clear by a
// smaller fill, centred as before and no smaller than needed; rectangles the
// plain fit leaves clear, or over the frame's centre, change nothing.
TEST(ViewFit, ARectangleToKeepClearTakesTheLeastFill) {
    const struct Case {
        const char* name;
        ViewBox box;
        double heading, pitch;
        int width, height;
        FrameRect rect;
        bool shrinks;
    } cases[] = {
        {"oblique, top-right", {0, 0, 0, 3000, 2000, 60}, 30, -35, 1280, 720, {1138, 10, 1270, 250}, true},
        {"oblique, bottom-left", {0, 0, 0, 3000, 2000, 60}, 30, -35, 1280, 720, {10, 470, 142, 710}, true},
        {"plan, top-left", {0, 0, 0, 1000, 1000, 10}, 0, -90, 800, 600, {10, 10, 142, 250}, true},
        {"oblique, clear already", {0, 0, 0, 3000, 2000, 60}, 30, -35, 1000, 1000, {858, 10, 990, 250}, false},
        {"over the centre", {0, 0, 0, 3000, 2000, 60}, 30, -35, 1280, 720, {500, 300, 800, 400}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitRequest plainRequest;
        plainRequest.box = c.box;
        plainRequest.heading = c.heading;
        plainRequest.pitch = c.pitch;
        plainRequest.width = c.width;
        plainRequest.height = c.height;
        FitRequest request = plainRequest;
        request.keepClear.push_back(c.rect);
        const FittedView plain = fitView(plainRequest), fitted = fitView(request);
        ASSERT_TRUE(plain.ok);
        ASSERT_TRUE(fitted.ok);
        if (!c.shrinks) {
            EXPECT_EQ(fitted.x, plain.x);
            EXPECT_EQ(fitted.y, plain.y);
            EXPECT_EQ(fitted.z, plain.z);
            continue;
        }
        EXPECT_GT(pixelsInside(edgePixels(c.box, plain, c.heading, c.pitch, c.width, c.height), c.rect), 0);
        EXPECT_LT(fitted.fill, plainRequest.fill);
        EXPECT_EQ(pixelsInside(edgePixels(c.box, fitted, c.heading, c.pitch, c.width, c.height), c.rect), 0);
        const Projected p = projectWithFrame(c.box, fitted, c.heading, c.pitch, c.width, c.height);
        EXPECT_NEAR((p.left + p.right) / 2, c.width / 2.0, 0.005 * c.width);
        EXPECT_NEAR((p.bottom + p.top) / 2, c.height / 2.0, 0.005 * c.height);
        // No smaller than needed: a little more fill reaches into the rectangle.
        FitRequest larger = plainRequest;
        larger.fill = fitted.fill + 0.01;
        const FittedView more = fitView(larger);
        EXPECT_GT(pixelsInside(edgePixels(c.box, more, c.heading, c.pitch, c.width, c.height), c.rect), 0);
    }
}

// Drawing one frame of the scene from the layers' GL buffers into whatever GL
// context and framebuffer are current: the window, an off-screen framebuffer
// or a context with no window at all. Never calls the windowing library.
#pragma once

#include <string>

#include "model/context.h"

// The far plane's distance: nothing beyond it along the view is drawn.

// View direction of length 100 from heading (clockwise from +y) and pitch.
void computeLookVector(double headingDegrees, double pitchDegrees, float out[3]);

// Draws text at the current raster position; the window supplies one for the
// active layer's name in the corner. May be null: no text.
using OverlayTextFn = void (*)(const std::string& text);

// Sets the projection (applyProjection), the background colour and the
// shading model from the view's flags, clears and draws the frame into the
// viewport the caller set.
// Axes and the overlay are left out while the context is capturing an image.
void drawFrame(const ViewerContext& ctx, OverlayTextFn overlayText);

// Text in the given colour at (x, y) of the viewport, -1..1 from the lower
// left, whatever the matrices; nothing without a text function.
void drawScreenText(const std::string& text, OverlayTextFn overlayText, float red, float green, float blue,
                    float x, float y);

// The viewer's perspective: 60 degrees, far plane 10000 (further when a view
// fit or level-of-detail terrain needs it, with the near plane at a
// ten-thousandth of it), aspect of the window,
// and the context's tile of it when an image is drawn in tiles. The near
// plane is 0.1, except in scenes with stacked grids or vector fields, where it
// moves out to just short of the highest geometry below the camera, so that a
// layer or an arrow a few centimetres above the terrain keeps its depth from
// any distance.
void applyProjection(const ViewerContext& ctx);
double nearPlane(const ViewerContext& ctx);
double farPlane(const ViewerContext& ctx);

// Name of the active layer, empty when there is none.
std::string activeLayerName(const ViewerContext& ctx);

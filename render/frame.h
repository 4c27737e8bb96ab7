// Drawing one frame of the scene from the layers' GL buffers into whatever GL
// context and framebuffer are current: the window, an off-screen framebuffer
// or a context with no window at all. Never calls the windowing library.
#pragma once

#include <string>

#include "model/context.h"

// View direction of length 100 from heading (clockwise from +y) and pitch.
void computeLookVector(double headingDegrees, double pitchDegrees, float out[3]);

// Draws text at the current raster position; the window supplies one for the
// active layer's name in the corner. May be null: no text.
using OverlayTextFn = void (*)(const std::string& text);

// Clears and draws the frame with the projection and viewport the caller set.
// Axes and the overlay are left out while the context is capturing an image.
void drawFrame(const ViewerContext& ctx, OverlayTextFn overlayText);

// The viewer's perspective: 60 degrees, near 0.1, far 10000.
void setProjection(int width, int height);

// The part (a from the left, b from the bottom) of a factor x factor split of
// that perspective, drawn into a width x height viewport: a tile of an image
// too large for one viewport.
void setTileProjection(int width, int height, int a, int b, int factor);

// Name of the active layer, empty when there is none.
std::string activeLayerName(const ViewerContext& ctx);

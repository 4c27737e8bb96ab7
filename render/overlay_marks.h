// Marks drawn over a finished window frame: a line of text in the upper-left
// corner and a probe marker. Neither is part of captured images.
#pragma once

#include <string>

#include "render/frame.h"

// Draws text with the window's text function at the upper-left corner of a
// width x height viewport; keeps the matrices as they were.
void drawCornerText(const std::string& text, OverlayTextFn overlayText, int width, int height);

// A yellow point of 9 pixels with a black rim at (x, y, z) in the frame's
// eye coordinates (x, y relative to the camera, z absolute), over everything
// drawn so far.
// Uses the model-view and projection matrices drawFrame left behind.
void drawProbeMarker(double x, double y, double z);

// Images of the view at a whole multiple of the window size, drawn into
// off-screen framebuffers of whatever GL context is current.
#pragma once

#include <string>

#include "model/context.h"
#include "output/captured_image.h"

enum class CaptureMethod {
    automatic,      // one pass when the GL limits allow it, tiles otherwise
    onePass,        // one framebuffer of the whole enlarged size
    enlargedTiles,  // window-sized tiles of an enlarged, shifted viewport
    narrowedTiles,  // window-sized tiles, each with its part of the frustum
};

// Draws the view (factor * windowWidth) x (factor * windowHeight) large, as
// images show it (no axes, no layer name). One pass and enlarged tiles give
// the same bytes; narrowed tiles serve sizes beyond the viewport limit.
// Leaves the default framebuffer bound with the window's viewport and
// projection. On failure (no memory, no framebuffer objects) returns false
// with a one-line error and leaves `image` empty. A scene with style keywords
// gets lines and points factor times wider; a visible legend and the map
// furniture are composited into the image at factor scale
// (output/map_furniture_composite.h).
bool captureImage(ViewerContext& ctx, int factor, CaptureMethod method, CapturedImage& image,
                  std::string& error);

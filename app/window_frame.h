// Drawing one frame into the viewer's window: the input callbacks and the
// keys that show their work at once both draw through it.
#pragma once

#include "model/context.h"

// Draws the frame into the window with the active layer's name in the corner.
void displayInWindow(ViewerContext& ctx);

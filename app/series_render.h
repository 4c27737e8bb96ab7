// The work of vemo-render: a scene's result series (or the scene itself) drawn
// with no window and no X server, into PNG images and a video, and the
// series products (--probe, --csv, --envelope, --series-range).
#pragma once

#include "app/render_options.h"

// Renders what the options ask for. Data (--probe, --series-range) goes to
// stdout; errors (one line each), ignored scene lines, progress and, unless
// quiet, a closing summary go to stderr, and the readers' notes too with
// --verbose. Returns the exit status: 0 only when every file was read and
// every image (and the video) written, each showing something; 128 + the
// signal's number when interrupted (app/render_interrupt.h).
int renderWithOptions(const RenderOptions& options);

// The work of vemo-render: a scene's result series (or the scene itself) drawn
// with no window and no X server, into PNG images and a video.
#pragma once

#include "app/render_options.h"

// Renders what the options ask for. Reports on stderr (errors, one line each)
// and, unless quiet, progress; the readers' own lines go to stdout. Returns
// the exit status: 0 only when every image (and the video) was written.
int renderWithOptions(const RenderOptions& options);

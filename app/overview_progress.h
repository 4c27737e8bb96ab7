// The building of a raster's overviews (readers/raster_overviews.h) shown as
// a bar on standard error when it is a terminal, as the series progress is;
// nothing on a pipe or file, so logs and the viewer's console keep their
// lines. vemo-render asked to stop (Ctrl-C) stops the build too.
#pragma once

#include "model/lod_settings.h"

// Hands the bar to the loading of lod grids; `quiet`: no bar, the stop still works.
void showOverviewProgress(LodSettings& lod, bool quiet);

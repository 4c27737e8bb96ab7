// Stepping through the first tif_dir's series, or in a scene without one the
// steps of its mesh results (keys . and ,), and playing it (p, [ and ]) in
// the viewer. Every function runs on the GL thread and keeps
// its state in the viewer's session (app/viewer_session.h).
#pragma once

#include "app/viewer_session.h"
#include "model/context.h"

// Steps through the series in natural order by delta files (+1 next, -1
// previous), clamped to the series. The first step of either direction shows
// file 1 of a raster series, none of whose files is on screen before; mesh
// results go on from the step they show (step 1 at start-up). The file is shown as every series path shows it (app/series_grid.h,
// SeriesPlace::seriesLayer); camera and display modes stay. Prints
// "step k / N  <name>". The following file is prepared ahead on a worker
// thread; only its upload waits for the step. Returns false (with a line
// printed) when there is nothing to step through.
bool stepSeries(ViewerContext& ctx, ViewerSession& session, int delta);

// The series listed once per run; false with a line printed when the scene
// has no tif_dir or no grid, or the folder cannot be listed or holds no file.
bool listSessionSeries(ViewerContext& ctx, SeriesCursor& cursor);

// Play / pause, and the play rate in steps per second (x 2 or / 2, 0.25 to
// 32; starts at 2). Play steps forward on a GLUT timer and pauses at the last
// file. Each prints one line.
void togglePlay(ViewerContext& ctx, ViewerSession& session);
void changePlayRate(ViewerSession& session, double factor);

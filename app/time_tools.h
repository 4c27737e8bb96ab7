// Series stepping, the probe, the hydrograph and the envelope in the viewer.
// Every function runs on the GL thread and takes the viewer's context; the
// state lives in ctx.timeTools, created on first use.
#pragma once

#include <string>

#include "model/context.h"
#include "render/frame.h"

// Steps through the first tif_dir's series in natural order by delta files
// (+1 next, -1 previous), clamped to the series; the first step of either
// direction shows file 1. The file takes the series grid (app/series_grid.h)
// as the n key loads it (read, stacked when the source says add, built in the
// last window with the grid's display switches); camera and display modes
// stay. Prints "step k / N  <name>". The following file is read, stacked and
// computed ahead on a worker thread; only its upload waits for the step.
// Returns false (with a line printed) when there is nothing to step through.
bool stepSeries(ViewerContext& ctx, int delta);

// Play / pause, and the play rate in steps per second (x 2 or / 2, 0.25 to
// 32; starts at 2). Play steps forward on a GLUT timer and pauses at the last
// file. Each prints one line.
void togglePlay(ViewerContext& ctx);
void changePlayRate(ViewerContext& ctx, double factor);

// Probes the pixel (px, py) of the window (app/probe.h): marks the point and
// prints the probe line, or "probe: nothing under the cursor".
void probeAtPixel(ViewerContext& ctx, int px, int py);

// With a probe point, the first tif_dir and the first out_dir: writes
// <out_dir>/hydrograph_<x>_<y>.csv and .png for the point (x, y with two
// decimals) and prints one line naming them, or why not.
void writeProbeHydrograph(ViewerContext& ctx);

// Computes the envelope of the first tif_dir's series (threshold of the
// source), writes its three GeoTIFFs into the first out_dir when there is
// one, and shows the maximum as the series grid, stacked like the series.
void showEnvelope(ViewerContext& ctx);

// After drawFrame, in the window only: the step line in the upper-left corner
// once stepping has started, and the probe marker once a probe hit.
void drawTimeOverlay(const ViewerContext& ctx, OverlayTextFn overlayText);

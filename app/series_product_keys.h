// The viewer's keys for the series products: c probes the point under the
// mouse, h writes its hydrograph, x computes and shows the envelope. Each
// runs on the GL thread, prints its lines and keeps its state in the
// viewer's session (app/viewer_session.h).
#pragma once

#include "app/viewer_session.h"
#include "model/context.h"

// Probes the pixel (px, py) of the window (app/probe.h): marks the point and
// prints the probe line, or "probe: nothing under the cursor".
void probeAtPixel(ViewerContext& ctx, ViewerSession& session, int px, int py);

// With a probe point, the first tif_dir and the first out_dir: writes
// <out_dir>/hydrograph_<x>_<y>.csv and .png for the point (x, y with two
// decimals) and prints one line naming them, or why not.
void writeProbeHydrograph(ViewerContext& ctx, ViewerSession& session);

// Computes the envelope of the first tif_dir's series (threshold of the
// source), writes its three GeoTIFFs into the first out_dir when there is
// one, and shows the maximum as a series file is shown (app/series_grid.h).
void showEnvelope(ViewerContext& ctx, ViewerSession& session);

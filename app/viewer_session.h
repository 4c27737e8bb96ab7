// The viewer's session: what the series keys remember between presses (the
// series cursor and its read-ahead, play, the probe). It belongs to the
// program, not to the scene: model/ keeps it in an opaque slot of the context
// and never sees its type.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "app/mesh_step_ahead.h"
#include "app/probe.h"
#include "app/series_preparation.h"
#include "model/context.h"
#include "render/frame.h"

// The first tif_dir's series as stepping walks it, listed once per run.
struct SeriesCursor {
    bool listed = false;
    std::string folder;
    std::vector<std::string> names;  // natural order
    int current = -1;                // index of the file shown; -1 before the first step
    std::future<PreparedSeries> ahead;
    int aheadIndex = -1;
    MeshStepAhead meshAhead;  // a scene's mesh results: their next step
};

struct PlayState {
    bool playing = false;
    double rate = 2;     // steps per second
    int generation = 0;  // a timer of an older generation does nothing
    // The keys of the steps on a camera path keyed by time: the steps' times
    // (seconds); empty when the path is keyed by step or the times are unknown.
    std::vector<double> pathSeconds;
    bool groundChecked = false;  // a path below the ground was looked for
};

struct ProbeState {
    bool probed = false;
    ProbePick pick;
};

struct ViewerSession {
    SeriesCursor series;
    PlayState play;
    ProbeState probe;
    std::string cornerText;  // the step line, or the envelope's
};

// The session kept in ctx's slot, made on first use.
ViewerSession& viewerSession(ViewerContext& ctx);

// After drawFrame, in the window only: the session's corner line in the
// upper-left corner once there is one, and the probe marker once a probe hit.
// Nothing before the session exists.
void drawSessionOverlay(const ViewerContext& ctx, OverlayTextFn overlayText);

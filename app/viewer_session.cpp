/*
 * Keeps the session in the context's opaque slot, creating it on first use, and draws its probe
 * marker and corner line after each frame.
 */
#include "app/viewer_session.h"

#include "render/overlay_marks.h"

ViewerSession& viewerSession(ViewerContext& ctx) {
    if (!ctx.session) ctx.session = std::make_shared<ViewerSession>();
    return *static_cast<ViewerSession*>(ctx.session.get());
}

void drawSessionOverlay(const ViewerContext& ctx, OverlayTextFn overlayText) {
    // Drawing never creates the session.
    if (!ctx.session) return;
    const ViewerSession& session = *static_cast<const ViewerSession*>(ctx.session.get());
    const ProbeState& probe = session.probe;
    // The marker is placed relative to the scene origin, then to the camera.
    if (probe.probed)
        drawProbeMarker((probe.pick.x - ctx.sceneOriginX) - ctx.camera.x,
                        (probe.pick.y - ctx.sceneOriginY) - ctx.camera.y, probe.pick.z);
    drawCornerText(session.cornerText, overlayText, ctx.view.windowWidth, ctx.view.windowHeight);
}

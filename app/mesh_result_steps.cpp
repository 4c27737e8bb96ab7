/*
 * Treats the scene's mesh_result layers as one time series: it picks the layer whose steps define
 * the series and shows one step in every layer at once. Showing a step moves matching read-ahead
 * values into a layer's shown step, or else reads the step on this thread; it then resolves an
 * auto ramp, rebuilds the geometry and points the legend. Step names and times come from the
 * series layer only. There is no mesh series when the scene has tif_dir entries.
 */
#include "app/mesh_result_steps.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/layer_styles.h"
#include "app/legend_choice.h"
#include "app/mesh_ranges.h"
#include "app/mesh_step_read.h"
#include "geometry/label_template.h"
#include "geometry/mesh_result_geometry.h"
#include "model/mesh_result_layer.h"
#include "model/messages.h"
#include "readers/mesh_result_source.h"
#include "readers/time_units.h"
#include "render/layer_upload.h"

namespace {

// The nodes of a bed layer follow a moving bed.
void takeBed(MeshLayer& mesh) {
    // Bed values pair with nodes by index, and the loop stops at the shorter of the two; a NaN bed
    // height becomes 0.
    const std::vector<float>& bed = mesh.result->shown.bed;
    for (size_t k = 0; k < mesh.nodes.size() && k < bed.size(); ++k)
        mesh.nodes[k].z = std::isnan(bed[k]) ? 0.0 : static_cast<double>(bed[k]);
}

}  // namespace

const MeshLayer* meshSeriesLayer(const ViewerContext& ctx) {
    // A scene with tif_dir entries has its rasters as the series, so no mesh layer is chosen.
    if (!ctx.layers.tifDirs.empty()) return nullptr;
    const MeshLayer* first = nullptr;
    for (const MeshLayer& mesh : ctx.layers.meshes) {
        if (!mesh.result) continue;
        const MeshResultSource& source = *mesh.result;
        // A time-varying quantity wins at once; otherwise the first layer with a result is kept as
        // the fallback.
        if (source.mesh.quantities[static_cast<size_t>(source.quantity)].timeVarying) return &mesh;
        if (!first) first = &mesh;
    }
    return first;
}

int meshSeriesLength(const ViewerContext& ctx) {
    const MeshLayer* mesh = meshSeriesLayer(ctx);
    return mesh ? meshResultStepCount(*mesh->result) : 0;
}

bool meshStepChanges(const MeshResultSource& source) {
    // A layer with arrows counts as changing even when its quantity is static; a depth index of -1
    // means the layer has no depth.
    return source.mesh.quantities[static_cast<size_t>(source.quantity)].timeVarying || source.mesh.bedVaries ||
           source.velocityQuantity >= 0 ||
           (source.depthQuantity >= 0 && source.mesh.quantities[static_cast<size_t>(source.depthQuantity)].timeVarying);
}

// The layer's values of step as read ahead, or null.
static MeshStepValues* readAhead(MeshStepRead* ready, const MeshResultSource& source, int step) {
    // Read-ahead values are used only when the read was for this very step, and sources are
    // matched by pointer, so the source must be the same object the worker held.
    if (!ready || ready->step != step) return nullptr;
    for (size_t k = 0; k < ready->sources.size() && k < ready->values.size(); ++k)
        if (ready->sources[k].get() == &source && ready->values[k].step == step) return &ready->values[k];
    return nullptr;
}

bool showMeshSeriesStep(ViewerContext& ctx, int step, MeshStepRead* ready) {
    bool ok = true;
    for (MeshLayer& mesh : ctx.layers.meshes) {
        if (!mesh.result || step < 0 || step >= meshResultStepCount(*mesh.result)) continue;
        MeshResultSource& source = *mesh.result;
        // A static layer that has already shown some step keeps it along with its geometry; only
        // its first show reads a step.
        if (!meshStepChanges(source) && source.shown.step >= 0) continue;
        if (source.shown.step != step) {
            if (MeshStepValues* values = readAhead(ready, source, step)) {
                // The read-ahead values are moved out, which leaves that slot of ready empty.
                source.shown = std::move(*values);
            } else if (!readMeshResultStep(source, step, source.shown)) {
                // One failed read makes the whole call return false, but the other layers still
                // get the step; this layer keeps its old values and geometry.
                ok = false;
                continue;
            }
            if (meshDrawsBed(mesh)) takeBed(mesh);
        }
        LayerStyle& style = mesh.style;
        if (style.hasRamp && style.range == StyleRange::Auto) {
            std::string message;
            // The second range passed is a default one, so an auto ramp is set only from the
            // layer's own range at this step.
            if (!resolveStyleRamp(style, meshOwnRange(mesh), ValueRange{}, message))
                emitMessage(MessageKind::Problem, "%s\n", message.c_str());
        }
        buildMeshGeometry(ctx, mesh);
        if (style.rampReady) setLegendFrom(ctx, style);
    }
    return ok;
}

std::string meshStepName(const ViewerContext& ctx, int step) {
    const MeshLayer* mesh = meshSeriesLayer(ctx);
    if (!mesh) return std::string();
    // find_last_of gives npos when there is no slash; npos + 1 wraps to 0, so the whole path is
    // kept.
    std::string file = mesh->result->path.substr(mesh->result->path.find_last_of('/') + 1);
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int digits = static_cast<int>(std::to_string(meshSeriesLength(ctx)).size());
    char number[32];
    std::snprintf(number, sizeof number, "%0*d", digits, step + 1);
    return file + "_" + number;
}

std::string meshStepTime(const ViewerContext& ctx, int step) {
    const MeshLayer* mesh = meshSeriesLayer(ctx);
    if (!mesh || step < 0 || step >= meshSeriesLength(ctx)) return std::string();
    const MeshResult& result = mesh->result->mesh;
    const double seconds = result.times[static_cast<size_t>(step)];
    if (result.hasOrigin) return formatUtc(result.originSeconds + seconds);
    char text[64];
    // %g drops trailing zeros, so 3600 seconds print as "t = 3600 s".
    std::snprintf(text, sizeof text, "t = %g s", seconds);
    return text;
}

SeriesTimes meshSeriesTimes(const ViewerContext& ctx) {
    SeriesTimes times;
    const MeshLayer* mesh = meshSeriesLayer(ctx);
    if (!mesh) return times;
    const MeshResult& result = mesh->result->mesh;
    times.calendar = result.hasOrigin;
    times.originEpoch = result.hasOrigin ? result.originSeconds : 0;
    times.seconds = result.times;
    return times;
}

/*
 * Answers point queries on the scene's mesh results: the probe's text at the shown step, a
 * hydrograph row for every step of the series, and the series envelope written to files. Each
 * query places the point once with placeInMesh and reads values with meshValueAt at the location
 * (node or face) of the layer's quantity. The hydrograph and the envelope use the layer that
 * meshSeriesLayer picks, so they give no rows or an error when the scene has no mesh series.
 */
#include "app/mesh_result_products.h"

#include <cmath>

#include "app/mesh_result_steps.h"
#include "geometry/mesh_envelope_raster.h"
#include "geometry/mesh_probe.h"
#include "model/mesh_result_layer.h"
#include "output/envelope_writer.h"
#include "output/mesh_envelope_writer.h"
#include "readers/cell_lookup.h"
#include "readers/mesh_envelope.h"
#include "readers/mesh_result_source.h"

namespace {

// The location (node or face) of the quantity the source shows; source.quantity must index the
// mesh's quantities.
MeshLocation locationOf(const MeshResultSource& source) {
    return source.mesh.quantities[static_cast<size_t>(source.quantity)].location;
}

}  // namespace

std::string meshProbeText(const MeshLayer& mesh, double x, double y, bool& inside) {
    // mesh.result is dereferenced unchecked, so callers pass only layers that have a result, as
    // probeLine does.
    const MeshResultSource& source = *mesh.result;
    std::string text = source.path + " " + source.quantityName + " ";
    const MeshPointPlace place = placeInMesh(source.mesh, x, y);
    inside = place.inside;
    if (!place.inside) return text + "outside";
    const double value = meshValueAt(source.mesh, place, locationOf(source), source.shown.values);
    return text + (std::isnan(value) ? "no-data" : shortestFloatText(static_cast<float>(value)));
}

std::vector<HydrographRow> meshHydrograph(const ViewerContext& ctx, double x, double y) {
    std::vector<HydrographRow> rows;
    const MeshLayer* mesh = meshSeriesLayer(ctx);
    if (!mesh) return rows;
    const MeshResultSource& source = *mesh->result;
    // The point is placed once before the loop, and that place is used for every step.
    const MeshPointPlace place = placeInMesh(source.mesh, x, y);
    const MeshLocation location = locationOf(source);
    const bool water = source.drawing == MeshResultDrawing::Water;
    MeshStepValues step;
    for (int k = 0; k < meshSeriesLength(ctx); ++k) {
        HydrographRow row;
        row.name = meshStepName(ctx, k);
        // row.step is 1-based, matching the numbers in meshStepName.
        row.step = k + 1;
        row.cell.centreX = x;
        row.cell.centreY = y;
        row.cell.inside = place.inside;
        // A step that is unreadable, or a point off the mesh, still gives a row with readable or
        // cell.inside false, so there is one row per step.
        row.readable = readMeshResultStep(source, k, step);
        if (row.readable && place.inside) {
            const double value = meshValueAt(source.mesh, place, location, step.values);
            row.cell.noData = std::isnan(value);
            row.cell.value = static_cast<float>(value);
            if (!water) {
                row.stackedValid = !row.cell.noData;
                row.stacked = row.cell.value;
            } else {
                // As drawn: bed + depth where the depth is above the threshold.
                const double depth = meshValueAt(source.mesh, place, location, step.depth);
                // The bed is always read as node data, whatever location the depth has.
                const double bed = meshValueAt(source.mesh, place, MeshLocation::Node, step.bed);
                // Example: with threshold 0.01 and depth 0.005 the row is dry (stackedValid
                // false), though stacked still holds bed + depth.
                row.stackedValid = depth > source.threshold && std::isfinite(bed);
                row.stacked = static_cast<float>(bed + depth);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

bool writeMeshSeriesEnvelope(const ViewerContext& ctx, const std::string& dir, double cellSize, std::string& error,
                             int* stepsLeftOut) {
    const MeshLayer* mesh = meshSeriesLayer(ctx);
    if (!mesh) {
        error = "no mesh result for an envelope";
        return false;
    }
    MeshEnvelope envelope;
    if (!computeMeshEnvelope(*mesh->result, envelope, error)) return false;
    // Steps the envelope could not read: a series of 24 steps with envelope.steps 22 reports 2.
    if (stepsLeftOut) *stepsLeftOut = meshSeriesLength(ctx) - envelope.steps;
    if (!writeMeshEnvelope(envelope, mesh->result->mesh, dir + "/envelope.nc", error)) return false;
    // A cellSize of zero or less stops after the UGRID file and still counts as success.
    if (cellSize <= 0) return true;
    EnvelopeResult raster;
    return rasteriseMeshEnvelope(mesh->result->mesh, envelope, cellSize, raster, error) &&
           writeEnvelope(raster, dir, error);
}

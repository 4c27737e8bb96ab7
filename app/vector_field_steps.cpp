/*
 * Keeps the arrows of series vector fields on the step shown. The work is split in three:
 * fieldStepFiles gathers file names from the context, readFieldStep reads rasters without touching
 * the context, and installFieldStep moves the cells into the fields and builds arrows with the GL
 * context. showFieldStep runs all three in a row on the calling thread.
 */
#include "app/vector_field_steps.h"

#include <cmath>

#include "model/messages.h"
#include "model/scene_setup.h"
#include "readers/raster_reader.h"
#include "render/layer_upload.h"

std::vector<FieldStepFiles> fieldStepFiles(const ViewerContext& ctx, long long step) {
    std::vector<FieldStepFiles> files;
    const std::vector<VectorFieldLayer>& fields = ctx.layers.vectorFields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const VectorFieldLayer& field = fields[i];
        // Fields without a uFolder are skipped, and so is a step beyond either list: with 5 u
        // files and 4 v files, step 4 is skipped.
        if (field.uFolder.empty() || step < 0 || step >= static_cast<long long>(field.uSeries.size()) ||
            step >= static_cast<long long>(field.vSeries.size()))
            continue;
        files.push_back({i, field.uSeries[static_cast<size_t>(step)], field.vSeries[static_cast<size_t>(step)]});
    }
    return files;
}

// The reader's result is not checked here; installFieldStep turns away cells whose values are
// null.
static RasterCells readCells(const std::string& path) {
    RasterCells cells;
    readGridRaster(path, cells.values, cells.placement);
    return cells;
}

std::vector<FieldStepCells> readFieldStep(const std::vector<FieldStepFiles>& files) {
    std::vector<FieldStepCells> cells;
    for (const FieldStepFiles& pair : files) cells.push_back({pair, readCells(pair.u), readCells(pair.v)});
    return cells;
}

// The cells lie exactly on the field's (its base raster's) cells.
static bool onFieldCells(const RasterCells& cells, const VectorFieldLayer& field) {
    return cells.values && sameCells(cells.placement, placementOf(field));
}

void installFieldStep(ViewerContext& ctx, std::vector<FieldStepCells>& cells) {
    for (FieldStepCells& step : cells) {
        // The index was taken at gather time; an index no longer in the list is skipped.
        if (step.files.field >= ctx.layers.vectorFields.size()) continue;
        VectorFieldLayer& field = ctx.layers.vectorFields[step.files.field];
        // The file names are recorded even when the pair is then turned away.
        field.uFile = step.files.u;
        field.vFile = step.files.v;
        if (!onFieldCells(step.u, field) || !onFieldCells(step.v, field)) {
            // Names v only when u lies on the cells; when both are off, u is named.
            const std::string& odd = onFieldCells(step.u, field) ? step.files.v : step.files.u;
            emitMessage(MessageKind::Problem, "vector field: %s does not lie on the cells of %s: no arrows\n",
                        odd.c_str(), field.baseFile.c_str());
            field.uValues.reset();
            field.vValues.reset();
            field.vertexCount = 0;  // no arrows of another step stay on screen
            continue;
        }
        field.uValues = std::move(step.u.values);
        field.vValues = std::move(step.v.values);
        // The noData of u is used unless it is NaN, in which case v's is used.
        field.noData = std::isnan(step.u.placement.noData) ? step.v.placement.noData : step.u.placement.noData;
        // A failed build leaves the field without arrows rather than with a partial count.
        if (buildVectorFieldGeometry(ctx, field, lastBuiltWindow(ctx)) < 0) field.vertexCount = 0;
    }
}

void showFieldStep(ViewerContext& ctx, long long step) {
    std::vector<FieldStepFiles> files = fieldStepFiles(ctx, step);
    // A scene without series fields reads nothing.
    if (files.empty()) return;
    std::vector<FieldStepCells> cells = readFieldStep(files);
    installFieldStep(ctx, cells);
}

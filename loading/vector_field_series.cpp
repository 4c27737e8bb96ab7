/*
 * Ties series vector fields to the first tif_dir. listFieldSeries runs as each line loads: it
 * fills uSeries and vSeries and points uFile and vFile at their first files. matchFieldSeries runs
 * once after all lines are loaded and drops series fields whose counts differ from the tif_dir's.
 */
#include "loading/vector_field_series.h"

#include <algorithm>

#include "model/messages.h"
#include "readers/series_listing.h"

// On failure paths stays as it was. On success it holds folder + "/" + name for each file, in
// natural order.
static bool listFolder(const std::string& folder, std::vector<std::string>& paths) {
    std::string error;
    std::vector<std::string> names;
    if (!listSeriesFiles(folder, SeriesOrder::natural, names, error)) {
        emitMessage(MessageKind::Problem, "vector_field_series: %s: left out\n", error.c_str());
        return false;
    }
    if (names.empty()) {
        emitMessage(MessageKind::Problem, "vector_field_series: no raster (*.tif) in %s: left out\n", folder.c_str());
        return false;
    }
    paths.clear();
    for (const std::string& name : names) paths.push_back(folder + "/" + name);
    return true;
}

bool listFieldSeries(VectorFieldLayer& field) {
    if (!listFolder(field.uFolder, field.uSeries) || !listFolder(field.vFolder, field.vSeries)) return false;
    // listFolder refuses an empty folder, so front() has an element here.
    field.uFile = field.uSeries.front();
    field.vFile = field.vSeries.front();
    return true;
}

void matchFieldSeries(SceneLayers& layers) {
    std::vector<std::string> steps;
    std::string error;
    // False when there is no tif_dir or its folder cannot be listed. Every series field is then
    // dropped.
    const bool listed =
        !layers.tifDirs.empty() && listSeriesFiles(layers.tifDirs[0].folder, SeriesOrder::natural, steps, error);
    auto mismatched = [&](const VectorFieldLayer& field) {
        // Plain fields, with no u folder, are always kept.
        if (field.uFolder.empty()) return false;
        if (!listed) {
            emitMessage(MessageKind::Problem, "vector_field_series %s %s: no tif_dir series to go with: left out\n",
                        field.uFolder.c_str(), field.vFolder.c_str());
            return true;
        }
        // With 12 steps, 12 u files and 12 v files the field is kept; 11 in either folder drops
        // it.
        if (field.uSeries.size() == steps.size() && field.vSeries.size() == steps.size()) return false;
        emitMessage(MessageKind::Problem,
                    "vector_field_series: %zu files in %s and %zu in %s, the series %s has %zu: left out\n",
                    field.uSeries.size(), field.uFolder.c_str(), field.vSeries.size(), field.vFolder.c_str(),
                    layers.tifDirs[0].folder.c_str(), steps.size());
        return true;
    };
    std::vector<VectorFieldLayer>& fields = layers.vectorFields;
    // Erase-remove keeps the remaining fields in their order.
    fields.erase(std::remove_if(fields.begin(), fields.end(), mismatched), fields.end());
}

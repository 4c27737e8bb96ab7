#include "app/legend_choice.h"

#include <algorithm>
#include <vector>

#include "app/layer_styles.h"

namespace {

void showStyle(LegendState& legend, const LayerStyle* style) {
    legend.present = style != nullptr;
    legend.rgba.clear();
    legend.imageWidth = legend.imageHeight = 0;
    if (!style) return;
    legend.ramp = style->ramp;
    legend.min = style->min;
    legend.max = style->max;
    legend.label = style->label;
    refreshLegendImage(legend);
}

}  // namespace

void chooseLegendPair(ViewerContext& ctx) {
    const SceneLayers& layers = ctx.layers;
    // Grids first: a series file's grid carries its tif_dir's ramp line and
    // wins over the tif_dir itself.
    std::vector<const LayerStyle*> styles;
    auto add = [&](const LayerStyle& style) {
        if (!style.hasRamp || !style.rampReady) return;
        for (const LayerStyle* taken : styles)
            if (style.lineNumber > 0 && taken->lineNumber == style.lineNumber) return;
        styles.push_back(&style);
    };
    for (const GridLayer& grid : layers.grids) add(grid.style);
    for (const VectorFieldLayer& field : layers.vectorFields) add(field.style);
    for (const TifDirSource& source : layers.tifDirs) add(source.style);
    std::stable_sort(styles.begin(), styles.end(),
                     [](const LayerStyle* a, const LayerStyle* b) { return a->lineNumber < b->lineNumber; });
    showStyle(ctx.view.legend, styles.empty() ? nullptr : styles[0]);
    showStyle(ctx.view.secondLegend, styles.size() < 2 ? nullptr : styles[1]);
}

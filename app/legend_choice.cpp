/*
 * Picks which ramp styles the legend or legends show and renders their images. chooseLegend picks
 * a single style by layer precedence, but when a legend line was given it hands over to
 * chooseLegendPair, which fills both legend slots. setLegendFrom copies one style into the legend.
 * refreshLegendImage renders the ramp, range and label into RGBA pixels kept in the LegendState.
 */
#include "app/legend_choice.h"

#include <algorithm>
#include <vector>

#include "geometry/legend_composite.h"
#include "geometry/legend_image.h"
#include "model/messages.h"

namespace {

void showStyle(LegendState& legend, const LayerStyle* style) {
    // A null style leaves the legend absent, with no pixels and zero size. The visible flag is not
    // touched.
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
        // Styles without a ready ramp are skipped. A style whose positive line number is already
        // taken is also skipped: because grids are added first, a series grid carrying its
        // tif_dir's line shuts out the tif_dir itself. Line numbers of 0 or less are never treated
        // as duplicates.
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

void chooseLegend(ViewerContext& ctx) {
    // Grids and meshes are searched from the last one back, while vector fields and tif_dirs are
    // searched from the first. The first ready style found ends the search. When none is found,
    // the legend is left as it was.
    if (ctx.view.furniture.legendGiven) return chooseLegendPair(ctx);
    const SceneLayers& layers = ctx.layers;
    for (auto grid = layers.grids.rbegin(); grid != layers.grids.rend(); ++grid)
        if (grid->style.rampReady) return setLegendFrom(ctx, grid->style);
    for (auto mesh = layers.meshes.rbegin(); mesh != layers.meshes.rend(); ++mesh)
        if (mesh->style.rampReady) return setLegendFrom(ctx, mesh->style);
    for (const VectorFieldLayer& field : layers.vectorFields)
        if (field.style.rampReady) return setLegendFrom(ctx, field.style);
    for (const TifDirSource& source : layers.tifDirs)
        if (source.style.rampReady) return setLegendFrom(ctx, source.style);
}

void setLegendFrom(ViewerContext& ctx, const LayerStyle& style) {
    if (!style.hasRamp || !style.rampReady) return;
    // With a legend line, the whole pair is chosen again instead of taking this one style.
    if (ctx.view.furniture.legendGiven) return chooseLegendPair(ctx);
    LegendState& legend = ctx.view.legend;
    legend.present = true;
    legend.ramp = style.ramp;
    legend.min = style.min;
    legend.max = style.max;
    legend.label = style.label;
    refreshLegend(ctx);
}

void refreshLegend(ViewerContext& ctx) { refreshLegendImage(ctx.view.legend); }

void refreshLegendImage(LegendState& legend) {
    // An absent legend needs no image.
    if (!legend.present) return;
    LegendImage image = buildLegendImage(legend.ramp, legend.min, legend.max, legend.label, 1.0);
    // An error is reported, but whatever image was built is still stored.
    if (!image.error.empty()) emitMessage(MessageKind::Problem, "%s\n", image.error.c_str());
    makeOpaque(image.image);  // as images get it
    legend.imageWidth = image.image.width;
    legend.imageHeight = image.image.height;
    // The pixels are moved out of the built image, not copied.
    legend.rgba = std::move(image.image.pixels);
}

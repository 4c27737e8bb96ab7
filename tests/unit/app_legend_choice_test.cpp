// Which layers get the two legends of a "legend" line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/layer_styles.h"
#include "app/legend_choice.h"
#include "geometry/colour_ramp.h"
#include "tests/support/message_capture.h"

namespace {

// Marks the ramp as both wanted and ready, and sets it directly, so chooseLegend can be tested
// without resolveStyleRamp. The line number sets each layer's place in scene order.
LayerStyle rampStyle(int line, double min, double max, const std::string& label) {
    LayerStyle style;
    style.hasRamp = style.rampReady = true;
    style.ramp = *findBuiltInRamp("viridis");
    style.lineNumber = line;
    style.min = min;
    style.max = max;
    style.label = label;
    return style;
}

TEST(LegendChoice, TwoLegendsInSceneOrderASeriesFileInItsTifDirsPlace) {
    struct Case {
        std::string name;
        std::vector<LayerStyle> grids, fields, tifDirs;
        std::string first, second;  // labels; "" for no legend
    };
    const LayerStyle terrain = rampStyle(3, 0, 100, "terrain"), depth = rampStyle(7, 0, 2, "depth");
    const LayerStyle speed = rampStyle(5, 0, 3, "speed"), series = rampStyle(10, 0, 5, "series");
    LayerStyle seriesFile = series;  // a file shown from the tif_dir, with its own range
    seriesFile.max = 4.2;
    seriesFile.label = "series file";
    LayerStyle flat = rampStyle(1, 0, 1, "flat");
    // With both flags cleared, this style never gets a legend, even though it has a label.
    flat.hasRamp = flat.rampReady = false;
    const Case cases[] = {
        {"none", {flat}, {}, {}, "", ""},
        {"one", {terrain}, {}, {}, "terrain", ""},
        {"terrain and water", {terrain, depth}, {}, {}, "terrain", "depth"},
        {"by line, not kind", {depth}, {speed}, {}, "speed", "depth"},
        {"a third gets none", {terrain, depth}, {speed}, {series}, "terrain", "speed"},
        {"before the series", {terrain}, {}, {series}, "terrain", "series"},
        {"a series file", {terrain, seriesFile}, {}, {series}, "terrain", "series file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerContext ctx;
        // Stands for a "legend" line in the scene, which allows two legends.
        ctx.view.furniture.legendGiven = true;
        for (const LayerStyle& style : c.grids) {
            ctx.layers.grids.emplace_back();
            ctx.layers.grids.back().style = style;
        }
        for (const LayerStyle& style : c.fields) {
            ctx.layers.vectorFields.emplace_back();
            ctx.layers.vectorFields.back().style = style;
        }
        for (const LayerStyle& style : c.tifDirs) {
            ctx.layers.tifDirs.emplace_back();
            ctx.layers.tifDirs.back().style = style;
        }
        // legend.visible is false before the call and is checked false after it, so chooseLegend
        // leaves visibility alone.
        ctx.view.legend.visible = false;  // key l is left as it is
        {
            // The capture is scoped, so only messages printed during chooseLegend are swallowed.
            MessageCapture quiet;
            chooseLegend(ctx);
        }
        EXPECT_EQ(ctx.view.legend.present, !c.first.empty());
        EXPECT_EQ(ctx.view.secondLegend.present, !c.second.empty());
        if (!c.first.empty()) {
            EXPECT_EQ(ctx.view.legend.label, c.first);
            // A positive imageWidth shows that the legend image was built, not only labelled.
            EXPECT_GT(ctx.view.legend.imageWidth, 0);
        }
        if (!c.second.empty()) {
            EXPECT_EQ(ctx.view.secondLegend.label, c.second);
            EXPECT_GT(ctx.view.secondLegend.imageWidth, 0);
        }
        if (c.second == "series file") {
            // The second legend takes the series file's own max, not the 5 of the tif_dir style.
            EXPECT_EQ(ctx.view.secondLegend.max, 4.2);
        }
        EXPECT_FALSE(ctx.view.legend.visible);
    }
}

// Without a legend line, one legend as before: the last ramp-coloured grid's.
TEST(LegendChoice, WithoutALegendLineOneLegendAsBefore) {
    ViewerContext ctx;
    for (const LayerStyle& style : {rampStyle(3, 0, 100, "terrain"), rampStyle(7, 0, 2, "depth")}) {
        ctx.layers.grids.emplace_back();
        ctx.layers.grids.back().style = style;
    }
    MessageCapture quiet;
    chooseLegend(ctx);
    EXPECT_EQ(ctx.view.legend.label, "depth");
    EXPECT_FALSE(ctx.view.secondLegend.present);
}

}  // namespace

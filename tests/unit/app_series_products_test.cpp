// Key h's files as the viewer names and draws them: the exact names for the
// probed point, and a plot whose y axis says what it shows (the stacked
// height over a base grid, else the value).
#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/series_products.h"
#include "geometry/hydrograph_plot.h"
#include "readers/series_listing.h"
#include "tests/support/test_support.h"

namespace {

// Lists a folder's entries, skipping any name that starts with a dot, and sorts them so the
// comparison does not depend on readdir's order. A folder that cannot be opened gives an empty
// list.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return names;
    while (dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// The plot of the rows as key h draws it, its y axis named `quantity`, as RGB.
std::vector<uint8_t> plotRgb(const std::vector<HydrographRow>& rows, const std::string& title,
                             const std::string& quantity) {
    std::vector<PlotPoint> points;
    // Each row becomes a point at x equal to its step, carrying the stacked value and whether that
    // value is valid.
    for (const HydrographRow& row : rows) points.push_back({double(row.step), row.stackedValid, row.stacked});
    std::string error;
    const RgbaImage image = plotHydrograph(points, title, quantity, 640, 400, defaultFontCandidates(), error);
    std::vector<uint8_t> rgb;
    // Copies the first three bytes of each four-byte RGBA pixel, dropping alpha so the result
    // compares with readPngRgb's output.
    for (size_t p = 0; p + 3 < image.pixels.size(); p += 4) rgb.insert(rgb.end(), &image.pixels[p], &image.pixels[p + 3]);
    return rgb;
}

}  // namespace

TEST(SeriesProducts, KeyHNamesItsFilesByThePointAndSaysWhatItPlots) {
    GDALAllRegister();
    TempDir dir;
    const std::string folder = dir.file("series");
    mkdir(folder.c_str(), 0777);
    for (int k = 1; k <= 3; ++k) {
        RasterSpec spec;
        spec.width = 4;
        spec.height = 3;
        // North-up cells of 2 with the top-left corner at 1000, 2006, so the 4 by 3 grid spans x
        // 1000 to 1008 and y 2000 to 2006.
        spec.geoTransform = {1000, 2, 0, 2006, 0, -2};
        spec.hasNoData = true;
        // Every cell of file k holds 0.2 * k, so the third file holds 0.6.
        spec.rowsTopDown.assign(12, 0.2 * k);
        writeRaster(folder + "/depth_" + std::to_string(k) + ".tif", spec);
    }
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(listSeriesFiles(folder, SeriesOrder::natural, names, error)) << error;
    ViewerContext ctx;
    ctx.layers.grids.push_back(makeGrid(4, 3, 1001, 2001, 2, -1, std::vector<float>(12, 50.0f)));
    ctx.window.baseGridIndex = 0;
    TifDirSource source;
    source.folder = folder;
    ctx.layers.tifDirs.push_back(source);
    const double x = 1005.9, y = 2003.127;  // two decimals in the names: 1005.90, 2003.13

    struct Case {
        bool add;
        const char* quantity;
    };
    // Only the add flag changes between cases, and each case writes to its own folder, so
    // entriesOf sees just that run's files.
    for (const Case& c : {Case{true, "stacked height"}, Case{false, "value"}}) {
        ctx.layers.tifDirs[0].add = c.add;
        const std::string out = dir.file(c.add ? "stacked" : "plain");
        mkdir(out.c_str(), 0777);
        const std::vector<HydrographRow> rows = seriesHydrograph(ctx, names, x, y);
        ASSERT_EQ(rows.size(), 3u);
        // With add, the third file's 0.6 stands on the base grid's 50, giving 50.6; without it,
        // the value stays 0.6.
        EXPECT_FLOAT_EQ(rows[2].stacked, c.add ? 50.6f : 0.6f);
        std::string written;
        ASSERT_TRUE(writeHydrographFiles(ctx, rows, out, x, y, written, error)) << error;
        EXPECT_EQ(entriesOf(out),
                  (std::vector<std::string>{"hydrograph_1005.90_2003.13.csv", "hydrograph_1005.90_2003.13.png"}));
        // rfind with position 0 returns 0 only when written begins with the CSV path followed by
        // the PNG path.
        EXPECT_EQ(written.rfind(out + "/hydrograph_1005.90_2003.13.csv, " + out + "/hydrograph_1005.90_2003.13.png", 0),
                  0u)
            << written;
        EXPECT_EQ(hydrographQuantity(ctx), c.quantity);
        const std::string title = "hydrograph at x 1005.90, y 2003.13";
        const std::vector<uint8_t> drawn = readPngRgb(out + "/hydrograph_1005.90_2003.13.png");
        // The saved PNG must equal the plot drawn with this case's axis name and differ from the
        // one drawn with the other name, so the axis name shows in the pixels.
        EXPECT_TRUE(drawn == plotRgb(rows, title, c.quantity)) << c.quantity;
        EXPECT_FALSE(drawn == plotRgb(rows, title, c.add ? "value" : "stacked height")) << c.quantity;
    }
}

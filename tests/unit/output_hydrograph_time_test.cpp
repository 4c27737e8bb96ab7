/*
 * Tests the hydrograph writers with and without series times. Plots are compared by reading back
 * the pixels above the x axis text through GDAL, so differing axis labels do not matter. CSV files
 * are compared by the last comma-separated field of each line. All writes use the same three rows
 * from rising(), whose stacked values are 1, 2 and 5.
 */
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "output/hydrograph_writer.h"
#include "tests/support/test_support.h"

namespace {

// The rows of the plot's upper part, above the x axis's text.
std::vector<uint8_t> plottedRows(const std::string& path) {
    // Drivers must be registered before GDALOpen can read the PNG. A failed open yields an empty
    // vector, so the comparisons fail instead of reading through null.
    GDALAllRegister();
    GDALDataset* png = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    EXPECT_NE(png, nullptr) << path;
    if (!png) return {};
    // Only the top 85% of rows is read, and only from band 3.
    const int width = png->GetRasterXSize(), rows = png->GetRasterYSize() * 85 / 100;
    std::vector<uint8_t> grey(static_cast<size_t>(width) * rows);
    EXPECT_EQ(png->GetRasterBand(3)->RasterIO(GF_Read, 0, 0, width, rows, grey.data(), width, rows, GDT_Byte, 0, 0,
                                               nullptr),
              CE_None);
    GDALClose(png);
    return grey;
}

std::vector<HydrographRow> rising() {
    std::vector<HydrographRow> rows(3);
    for (int k = 0; k < 3; ++k) {
        rows[k].step = k + 1;
        rows[k].stackedValid = true;
        // 1 + k² gives 1, 2 and 5 for steps 1 to 3.
        rows[k].stacked = 1.0f + static_cast<float>(k * k);
    }
    return rows;
}

// Only the seconds are set; the other fields keep their defaults, which the "elapsed" case shows
// to print as plain seconds.
SeriesTimes durations(std::vector<double> seconds) {
    SeriesTimes times;
    times.seconds = std::move(seconds);
    return times;
}

}  // namespace

TEST(HydrographTime, ThePlotPlacesFilesByTheirTime) {
    TempDir dir;
    const struct {
        const char* name;
        bool timed;
        SeriesTimes times;
    } plots[] = {
        {"steps", false, {}},
        {"early", true, durations({0, 900, 1000})},
        {"early_scaled", true, durations({0, 90000, 100000})},  // same proportions, other end labels
        {"even", true, durations({0, 500, 1000})},              // evenly spaced: as the steps are
    };
    for (const auto& p : plots) {
        std::string error;
        ASSERT_TRUE(writeHydrographPlot(rising(), "t", "value", dir.file(std::string(p.name) + ".png"), error,
                                        p.timed ? &p.times : nullptr))
            << error;
    }
    const auto plotted = [&](const char* name) { return plottedRows(dir.file(std::string(name) + ".png")); };
    EXPECT_EQ(plotted("early"), plotted("early_scaled"));
    EXPECT_EQ(plotted("even"), plotted("steps"));
    EXPECT_NE(plotted("early"), plotted("even"));
}

TEST(HydrographTime, TheCsvGainsATimeColumnOnlyWithTimes) {
    TempDir dir;
    SeriesTimes calendar = durations({0, 90.5, 86400});
    // Calendar times are offsets from originEpoch: 90.5 s after 06:00 prints as 06:01:30, dropping
    // the fraction, and 86400 s is the next day.
    ASSERT_TRUE(parseIsoTime("2026-03-01T06:00Z", calendar.originEpoch));
    calendar.calendar = true;
    const SeriesTimes elapsed = durations({0, 90.5, 86400});
    const struct {
        const SeriesTimes* times;
        std::vector<std::string> lastColumn;
    } cases[] = {
        {nullptr, {"stacked_height", "1", "2", "5"}},
        {&elapsed, {"time", "0", "90.5", "86400"}},
        {&calendar, {"time", "2026-03-01T06:00:00Z", "2026-03-01T06:01:30Z", "2026-03-02T06:00:00Z"}},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::string path = dir.file("h.csv");
        ASSERT_TRUE(writeHydrographCsv(rising(), path, error, c.times)) << error;
        FILE* file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        std::vector<std::string> last;
        char line[256];
        while (std::fgets(line, sizeof line, file)) {
            std::string text(line);
            // The newline is removed before taking the text after the last comma.
            text.erase(text.find_last_not_of('\n') + 1);
            last.push_back(text.substr(text.rfind(',') + 1));
        }
        std::fclose(file);
        EXPECT_EQ(last, c.lastColumn);
    }
}

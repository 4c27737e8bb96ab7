/*
 * Writes a series' values at a point as a CSV table and as a PNG plot. For each row the CSV gives
 * the value, the stacked height and, given the series' times, the file's time as an ISO instant or
 * as seconds. The plot turns each row into a point (x is the step or the file time), draws it as
 * an RGBA image, drops the alpha and writes it through the PNG encoder, with the encoder's
 * messages captured in memory to serve as the error text.
 */
#include "output/hydrograph_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>


#include "geometry/hydrograph_plot.h"
#include "geometry/label_template.h"
#include "output/png_encoder.h"
#include "output/text_file.h"
#include "readers/cell_lookup.h"

// Fields with a comma, quote or line break are quoted and any quote is doubled: a"b,c becomes
// "a""b,c".
static std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The time of a row's file: an ISO instant with a calendar, else seconds.
static std::string timeField(const SeriesTimes& times, const HydrographRow& row) {
    // Row steps are 1-based, so step 1 reads file 0's time.
    const double seconds = fileTime(times, static_cast<size_t>(row.step - 1));
    if (times.calendar) return isoTimeText(times.originEpoch + seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", seconds);
    return text;
}

bool writeHydrographCsv(const std::vector<HydrographRow>& rows, const std::string& path, std::string& error,
                        const SeriesTimes* times) {
    std::string text = times ? "file,step,value,stacked_height,time\n" : "file,step,value,stacked_height\n";
    for (const HydrographRow& row : rows) {
        // Unreadable takes precedence; otherwise a point off the raster and a no-data cell both
        // read "no-data".
        std::string value = !row.readable ? "unreadable"
                            : (!row.cell.inside || row.cell.noData) ? "no-data"
                                                                    : shortestFloatText(row.cell.value);
        std::string stacked = !row.readable ? "unreadable"
                              : row.stackedValid ? shortestFloatText(row.stacked)
                                                 : "no-data";
        text += csvField(row.name) + "," + std::to_string(row.step) + "," + value + "," + stacked +
                (times ? "," + timeField(*times, row) : std::string()) + "\n";
    }
    return writeWholeTextFile(path, text, error);
}

bool writeHydrographPlot(const std::vector<HydrographRow>& rows, const std::string& title,
                         const std::string& quantity, const std::string& path, std::string& error,
                         const SeriesTimes* times) {
    std::vector<PlotPoint> points;
    for (const HydrographRow& row : rows) {
        // With times the x value is the file time in seconds, otherwise the step number.
        const double x = times ? fileTime(*times, static_cast<size_t>(row.step - 1)) : double(row.step);
        points.push_back({x, row.stackedValid, row.stacked});
    }
    PlotXAxis axis;
    if (times) {
        axis.name = times->calendar ? "time (UTC)" : "elapsed time";
        axis.text = [times](double seconds) {
            return formatSeriesTime("", times->calendar, times->originEpoch, seconds);
        };
    }
    std::string fontError;
    RgbaImage image =
        plotHydrograph(points, title, quantity, 640, 400, defaultFontCandidates(), fontError, axis);
    // The plot comes back as RGBA, and only the first three bytes of each pixel are kept for the
    // RGB encoder.
    std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
    for (size_t p = 0, n = static_cast<size_t>(image.width) * image.height; p < n; ++p)
        for (int c = 0; c < 3; ++c) rgb[p * 3 + c] = image.pixels[p * 4 + c];
    RgbRows rowsView;
    rowsView.width = image.width;
    rowsView.height = image.height;
    rowsView.interleaved = rgb.data();
    PngWriteOptions options;
    options.threads = 1;
    // The encoder's own one-line reason, caught instead of printed.
    char* caught = nullptr;
    size_t caughtSize = 0;
    options.messages = open_memstream(&caught, &caughtSize);
    const bool written = writePng(path, rowsView, options);
    if (options.messages) std::fclose(options.messages);
    // The memstream's buffer and size are final only once the stream is closed, so they are read
    // after fclose.
    std::string reason = caught ? std::string(caught, caughtSize) : std::string();
    std::free(caught);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    if (!written) {
        error = reason.empty() ? "could not write image " + path : reason;
        return false;
    }
    // Returns true with a non-empty error when the plot was written but its labels could not be
    // drawn.
    if (!fontError.empty()) error = fontError;  // written, without its labels
    return true;
}

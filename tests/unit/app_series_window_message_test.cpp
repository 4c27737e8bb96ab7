// A series file whose geometry window is cut down to the memory there is: the
// line names the file.
#include <string>

#include <gtest/gtest.h>

#include "app/series_preparation.h"
#include "model/memory_limits.h"
#include "readers/raster_reader.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

TEST(SeriesWindowMessage, NamesTheFile) {
    TempDir dir;
    const std::string path = dir.file("depth_007.tif");
    RasterSpec spec;
    spec.width = spec.height = 200;
    spec.geoTransform = {0, 1, 0, 200, 0, -1};
    spec.rowsTopDown.assign(200 * 200, 1.5);
    writeRaster(path, spec);

    SeriesRequest request;
    request.path = path;
    request.sets = {false, true, true};
    request.square.x0 = 0;
    request.square.y0 = 0;
    request.square.side = 200;
    // Room for a quarter of the window's bytes.
    const int64_t cap = kDriverReserveBytes + 2 * (gridWindowBytes(200, 200, false, true, true) / 4);

    // Files read and cells handed over are prepared alike; cells, as the cap
    // leaves no room to read the file.
    RasterCells cells;
    readGridRaster(path, cells.values, cells.placement);
    ASSERT_TRUE(cells.values);
    capAvailableMemory(cap);
    MessageCapture messages;
    const PreparedSeries prepared = prepareSeriesCells(request, std::move(cells));
    capAvailableMemory(-1);
    EXPECT_TRUE(prepared.readable);
    const std::string expected = "grid " + path + " window of ";
    EXPECT_EQ(messages.text().compare(0, expected.size(), expected), 0) << messages.text();
    EXPECT_NE(messages.text().find("to spare: built "), std::string::npos) << messages.text();
}

/*
 * Reads a single band-1 value at a map point: opens the file, places it as a north-up grid from
 * its geotransform, finds the cell with cellAt and reads only that one pixel.
 */
#include "readers/cell_reader.h"

#include <cmath>

#include <cpl_error.h>
#include <gdal_priv.h>

#include "readers/cell_lookup.h"
#include "readers/series_file_open.h"

bool readCellAt(const std::string& path, double x, double y, CellRead& cell, std::string& error) {
    cell = CellRead();
    GDALDataset* dataset = openSeriesFile(path);
    if (!dataset) {
        error = "file " + path + " could not be opened by GDAL";
        return false;
    }
    GDALRasterBand* band = dataset->GetRasterBand(1);
    if (!band) {
        error = "file " + path + " holds no raster band";
        GDALClose(dataset);
        return false;
    }
    // Kept when the file gives no geotransform: origin 0 and cells one unit wide.
    double transform[6] = {0, 1, 0, 0, 0, 1};
    (void)dataset->GetGeoTransform(transform);
    const int width = band->GetXSize(), height = band->GetYSize();
    const double cellSize = transform[1];
    const double xll = transform[0] + 0.5 * cellSize;
    // From the top-left corner to the centre of the south-west cell: with transform[3] 100, cell
    // size 1 and 100 rows, yll is 100 - 0.5 - 99 = 0.5.
    const double yll = transform[3] - 0.5 * cellSize - (height - 1) * cellSize;
    CellIndex index = cellAt(width, height, xll, yll, cellSize, x, y);
    if (!index.inside) {
        GDALClose(dataset);
        return true;
    }
    float value = 0;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // cellAt counts rows from the south and GDAL from the top, so row r is pixel line height - 1 -
    // r.
    CPLErr status = band->RasterIO(GF_Read, index.column, height - 1 - index.row, 1, 1, &value, 1, 1,
                                   GDT_Float32, 0, 0, nullptr);
    CPLPopErrorHandler();
    int hasNoData = FALSE;
    const double noData = band->GetNoDataValue(&hasNoData);
    GDALClose(dataset);
    if (status != CE_None) {
        error = "file " + path + " could not be read";
        return false;
    }
    cell.inside = true;
    cell.value = value;
    // noData is narrowed to float before the comparison, as the value itself was read as a float.
    cell.noData = std::isnan(value) || (hasNoData && static_cast<double>(value) == static_cast<double>(static_cast<float>(noData)));
    cell.centreX = xll + index.column * cellSize;
    cell.centreY = yll + index.row * cellSize;
    return true;
}

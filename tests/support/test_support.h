// Fixtures for the unit tests: temporary folders, rasters written through GDAL,
// small text files, captured console output.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gdal.h>

#include "model/context.h"
#include "model/layers.h"

// A fresh empty folder under the system temp folder, removed with its content
// when the object goes away.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

struct RasterSpec {
    int width = 1;
    int height = 1;
    std::array<double, 6> geoTransform = {0, 1, 0, 0, 0, -1};
    bool setGeoTransform = true;
    bool hasNoData = false;
    double noData = -9999;
    GDALDataType type = GDT_Float32;
    std::vector<double> rowsTopDown;  // width x height values, first row = north
};

// Writes a single-band GeoTIFF through GDAL.
void writeRaster(const std::string& path, const RasterSpec& spec);

// A GeoTIFF of width x height cells of the given size, lower-left cell centre
// at (0, 0), no-data -9999, from values given row by row from the south (as
// the grid records hold them).
void writeGrid(const std::string& path, int width, int height, const std::vector<double>& southFirst,
               double cell = 1);

void writeTextFile(const std::string& path, const std::string& text);

// The first three bands of an image file (a written PNG) as RGB bytes, rows
// top down; empty, with the test failed, when it cannot be read.
std::vector<uint8_t> readPngRgb(const std::string& path);

// Makes a named pipe at path; throws when it cannot.
void makeFifo(const std::string& path);

// Runs work on its own thread; true when it returns within seconds. Else
// opens and closes the pipe at fifo for reading and writing at once until
// work returns (each time freeing an open blocked on either side, a reader
// then sees the end) and returns false: a regression fails the test instead
// of hanging it.
bool returnsWithin(double seconds, const std::string& fifo, const std::function<void()>& work);

// True when the scene lists hold no layer, folder source or output folder.
bool nothingCreated(const SceneLayers& layers);

// Parses the scene file and loads it into ctx, as start-up does; x, y and z
// get the "pos" values, or stay as they are when the scene gives none. False
// when loading stopped.
bool loadSceneFile(const std::string& path, ViewerContext& ctx, double& x, double& y, double& z);

void expectColor(const Color& color, float red, float green, float blue);

// A second record of one raster: its place, look and (shared) cells, with no
// GL objects, which have one holder each.
GridLayer sameRaster(const GridLayer& grid);

// A grid record with the given raster fields and its own value array.
GridLayer makeGrid(int width, int height, double xll, double yll, double cellSize, double noData,
                   const std::vector<float>& valuesSouthFirst);

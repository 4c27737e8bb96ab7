/*
 * Opens band 1 of a raster through GDAL and reads level-of-detail tiles from it. openTiledRaster
 * fills a TiledRaster's layout from the geotransform. When the file has no overviews it switches
 * to overviews built in the cache folder, and it attaches a matching coarse copy if one exists.
 * readTileSamples reads a tile's cell window shrunk to the tile's sample count with average
 * resampling, taking it from the coarse copy for levels at or above its level. It turns the values
 * into floats with NaN for no data, and tileSampleBytes sizes the result for the tile cache.
 */
#include "readers/raster_tiles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include <gdal_priv.h>

#include "model/file_checks.h"
#include "model/messages.h"
#include "readers/raster_overviews.h"

namespace {

GDALDataset* datasetOf(const TiledRaster& raster) { return static_cast<GDALDataset*>(raster.dataset.get()); }

// A file of our cache folder, opened without GDAL's messages: a stale or
// broken one is passed over. Null when it does not open.
std::shared_ptr<void> openCached(const std::string& path) {
    // An empty path means no cached file, so no open is tried.
    if (path.empty()) return nullptr;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDatasetH opened = GDALOpen(path.c_str(), GA_ReadOnly);
    CPLPopErrorHandler();
    if (!opened) return nullptr;
    // The deleter closes the dataset when the last owner lets it go.
    return std::shared_ptr<void>(opened, [](void* d) { GDALClose(static_cast<GDALDatasetH>(d)); });
}

void openCachedOverviews(const std::string& path, std::shared_ptr<void>& owner, GDALDataset*& dataset,
                         GDALRasterBand*& band) {
    std::shared_ptr<void> cachedOwner = openCached(cachedOverviewDataset(path));
    if (!cachedOwner) return;
    GDALDataset* cached = static_cast<GDALDataset*>(cachedOwner.get());
    GDALRasterBand* cachedBand = cached->GetRasterBand(1);
    if (!cachedBand || cachedBand->GetOverviewCount() == 0 || cachedBand->GetXSize() != band->GetXSize() ||
        cachedBand->GetYSize() != band->GetYSize())
        return;
    owner = std::move(cachedOwner);
    dataset = cached;
    band = cachedBand;
}

void openCoarseCopy(const std::string& path, GDALRasterBand* band, TiledRaster& raster) {
    int32_t level = 0;
    std::shared_ptr<void> owner = openCached(cachedCoarseCopy(path, &level));
    if (!owner) return;
    GDALDataset* opened = static_cast<GDALDataset*>(owner.get());
    const int64_t block = int64_t{1} << level;
    GDALRasterBand* copied = opened->GetRasterBand(1);
    // The copy's cells are means of 2^level blocks, counted with rounding up. For width 1001 at
    // level 3 the block is 8, so the copy must be (1001 + 7) / 8 = 126 wide.
    if (!copied || copied->GetXSize() != (band->GetXSize() + block - 1) / block ||
        copied->GetYSize() != (band->GetYSize() + block - 1) / block)
        return;
    raster.coarse = std::move(owner);
    raster.coarseLevel = level;
}

}  // namespace

bool openTiledRaster(const std::string& path, TiledRaster& raster) {
    GDALAllRegister();
    if (refuseSpecialFile(path)) return false;
    GDALDataset* dataset = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    if (!dataset) {
        emitMessage(MessageKind::Problem, "file %s could not be opened by GDAL. Please check filepaths!",
                    path.c_str());
        return false;
    }
    // From here owner closes the dataset on every return path.
    std::shared_ptr<void> owner(dataset, [](void* d) { GDALClose(static_cast<GDALDatasetH>(d)); });
    GDALRasterBand* band = dataset->GetRasterBand(1);
    if (!band) {
        emitMessage(MessageKind::Problem, "file %s holds no raster band\n", path.c_str());
        return false;
    }
    // Overviews built for this file in the cache folder are read through a
    // stand-in dataset there, which reads the file itself.
    if (band->GetOverviewCount() == 0) openCachedOverviews(path, owner, dataset, band);
    // Identity transform if the file has none: origin 0, cell size 1.
    double transform[6] = {0, 1, 0, 0, 0, 1};
    (void)dataset->GetGeoTransform(transform);
    raster.path = path;
    raster.layout.width = band->GetXSize();
    raster.layout.height = band->GetYSize();
    // Placed as the grid reader places a grid: node (0, 0) at the centre of the south-west cell.
    raster.layout.cellSize = transform[1];
    raster.layout.xll = transform[0] + transform[1] * 0.5;
    // transform[3] is the north edge, and the pixel width serves as the row step too. For a top of
    // 500, cell 2 and 100 rows this gives 500 - 1 - 99 * 2 = 301.
    raster.layout.yll = transform[3] - transform[1] * 0.5 - (raster.layout.height - 1) * transform[1];
    raster.hasOverviews = band->GetOverviewCount() > 0;
    // Cleared so that a reused TiledRaster never keeps the coarse copy of a file opened before.
    raster.coarse.reset();
    raster.coarseLevel = 0;
    openCoarseCopy(path, band, raster);
    raster.dataset = std::move(owner);
    return true;
}

bool readTileSamples(const TiledRaster& raster, TileKey key, TileSamples& samples) {
    GDALDataset* dataset = datasetOf(raster);
    const LodRaster& layout = raster.layout;
    const TileSpan span = tileSpan(layout, key);
    // The level cap keeps 1 << level far inside int64.
    if (!dataset || key.level < 0 || key.level > 40 || span.columns <= 0 || span.rows <= 0) {
        emitMessage(MessageKind::Problem, "tile %d/%d/%d of %s does not exist\n", key.level, key.tx, key.ty,
                    raster.path.c_str());
        return false;
    }
    GDALRasterBand* band = dataset->GetRasterBand(1);
    const int64_t block = int64_t{1} << key.level;
    // The cells under the tile's blocks; the last block of a row or column may be short.
    int64_t x0 = span.p0 * block, y0 = span.q0 * block;
    int64_t x1 = std::min(layout.width, (span.p0 + span.columns) * block);
    int64_t y1 = std::min(layout.height, (span.q0 + span.rows) * block);
    if (raster.coarse && key.level >= raster.coarseLevel) {
        // The same blocks in the coarse copy, whose cells are the means of the raster's blocks.
        const int32_t shift = raster.coarseLevel;
        const int64_t coarseBlock = int64_t{1} << shift;
        band = static_cast<GDALDataset*>(raster.coarse.get())->GetRasterBand(1);
        // x0 and y0 are multiples of block, itself a multiple of coarseBlock, so the shift is
        // exact. x1 and y1 may be clipped to the raster's edge and round up. Width 1001 with
        // coarseLevel 3 gives 126, the copy's width.
        x0 >>= shift, y0 >>= shift;
        x1 = (x1 + coarseBlock - 1) >> shift, y1 = (y1 + coarseBlock - 1) >> shift;
    }
    std::vector<double> cells;
    try {
        // A huge tile's allocation failure becomes a false return with a message instead of an
        // escaping exception.
        cells.resize(static_cast<size_t>(span.columns) * span.rows);
        samples.values.resize(cells.size());
    } catch (const std::bad_alloc&) {
        emitMessage(MessageKind::Problem, "error in malloc 1D float\n");
        return false;
    }
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    // When the window holds more cells than the buffer, GDAL averages them and may read a fitting
    // overview instead of the full band.
    extra.eResampleAlg = GRIORA_Average;
    // Doubles, so a no-data value float cannot hold is still found exactly.
    const CPLErr read = band->RasterIO(GF_Read, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                                       static_cast<int>(y1 - y0), cells.data(), span.columns, span.rows, GDT_Float64,
                                       0, 0, &extra);
    if (read != CE_None) {
        emitMessage(MessageKind::Problem, "tile %d/%d/%d of %s could not be read\n", key.level, key.tx, key.ty,
                    raster.path.c_str());
        return false;
    }
    int hasNoData = FALSE;
    // The no-data value is that of the band actually read, which may be the coarse copy's.
    const double noData = band->GetNoDataValue(&hasNoData);
    samples.columns = span.columns;
    samples.rows = span.rows;
    samples.anyValue = false;
    samples.minZ = samples.maxZ = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const double cell = cells[i];
        const bool none = std::isnan(cell) || (hasNoData && cell == noData);
        const float value = none ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(cell);
        samples.values[i] = value;
        if (none || std::isnan(value)) continue;
        // While anyValue is still false the first value sets both minZ and maxZ.
        if (!samples.anyValue || value < samples.minZ) samples.minZ = value;
        if (!samples.anyValue || value > samples.maxZ) samples.maxZ = value;
        samples.anyValue = true;
    }
    return true;
}

size_t tileSampleBytes(const TileSamples& samples) {
    // Counts capacity rather than size, since the vector may have reserved more than it uses.
    return sizeof(TileSamples) + samples.values.capacity() * sizeof(float);
}

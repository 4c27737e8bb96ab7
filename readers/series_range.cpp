#include "readers/series_range.h"
#include "model/messages.h"

#include <algorithm>
#include <cfloat>
#include <optional>
#include <cmath>
#include <limits>
#include <cstdio>
#include <vector>

#include <cpl_error.h>
#include <gdal_priv.h>

namespace {

void includeValue(ValueRange& range, double v) {
    if (!range.valid) {
        range = {v, v, true};
        return;
    }
    range.min = std::min(range.min, v);
    range.max = std::max(range.max, v);
}

// The no-data value as a Float32 cell holds it; NaN (matching no cell) when
// no float equals it.
double asFloatCell(double noData) {
    if (!(std::fabs(noData) <= FLT_MAX)) return std::nan("");
    return static_cast<float>(noData);
}

// Smallest and largest finite value of values[0..n) other than skip (NaN:
// skip nothing), folded into range.
template <typename T>
void foldValues(const T* values, size_t n, double skip, ValueRange& range) {
    // In the cell type, without branches on the data: the loop vectorises.
    const T skipCell = static_cast<T>(std::isnan(skip) ? 0 : skip);
    const bool skipping = !std::isnan(skip);
    T lo = std::numeric_limits<T>::infinity(), hi = -std::numeric_limits<T>::infinity();
    for (size_t k = 0; k < n; ++k) {
        T v = values[k];
        bool use = std::isfinite(v) && !(skipping && v == skipCell);
        lo = use && v < lo ? v : lo;
        hi = use && v > hi ? v : hi;
    }
    if (lo <= hi) includeRange(range, {static_cast<double>(lo), static_cast<double>(hi), true});
}

std::optional<ValueRange> storedRange(GDALRasterBand* band) {
    double min = 0, max = 0;
    // Not approximate, not forced: only what is stored, never a computation.
    if (band->GetStatistics(FALSE, FALSE, &min, &max, nullptr, nullptr) != CE_None) return std::nullopt;
    if (!std::isfinite(min) || !std::isfinite(max) || min > max) return std::nullopt;
    return ValueRange{min, max, true};
}

// One pass over the band in pieces of whole rows or blocks (about 256 Ki cells each),
// so a raster of any size needs only a small buffer. Float32 bands are read
// as they are stored (no conversion); every other type as doubles. False on a
// read error.
template <typename Cell>
bool streamedRangeAs(GDALRasterBand* band, GDALDataType bufferType, double noData, ValueRange& range) {
    const int width = band->GetXSize(), height = band->GetYSize();
    int blockWidth = 0, blockHeight = 0;
    band->GetBlockSize(&blockWidth, &blockHeight);
    blockWidth = std::clamp(blockWidth, 1, std::max(width, 1));
    blockHeight = std::clamp(blockHeight, 1, std::max(height, 1));
    const long long target = 1 << 18;
    int pieceWidth = static_cast<long long>(width) * blockHeight <= target ? width : blockWidth;
    long long blocksDown = std::max<long long>(1, target / (static_cast<long long>(pieceWidth) * blockHeight));
    int pieceHeight = static_cast<int>(std::min<long long>(height, blockHeight * blocksDown));
    // A single block can be the whole raster: then cut it into row bands.
    if (static_cast<long long>(pieceWidth) * pieceHeight > 4 * target)
        pieceHeight = static_cast<int>(std::max<long long>(1, 4 * target / pieceWidth));
    std::vector<Cell> buffer(static_cast<size_t>(pieceWidth) * pieceHeight);

    for (int y = 0; y < height; y += pieceHeight) {
        int rows = std::min(pieceHeight, height - y);
        for (int x = 0; x < width; x += pieceWidth) {
            int columns = std::min(pieceWidth, width - x);
            if (band->RasterIO(GF_Read, x, y, columns, rows, buffer.data(), columns, rows, bufferType, 0, 0,
                               nullptr) != CE_None)
                return false;
            foldValues(buffer.data(), static_cast<size_t>(columns) * rows, noData, range);
        }
    }
    return true;
}

// One pass block by block with ReadBlock, which bypasses GDAL's block cache:
// every block is read once, so caching it would only cost a copy. Float32
// blocks are folded as they are; other types are converted a row at a time.
// False on a read error.
bool blockwiseRange(GDALRasterBand* band, double noData, ValueRange& range) {
    const int width = band->GetXSize(), height = band->GetYSize();
    int blockWidth = 0, blockHeight = 0;
    band->GetBlockSize(&blockWidth, &blockHeight);
    const GDALDataType type = band->GetRasterDataType();
    const int typeSize = GDALGetDataTypeSizeBytes(type);
    std::vector<unsigned char> block(static_cast<size_t>(blockWidth) * blockHeight * typeSize);
    std::vector<double> row(type == GDT_Float32 ? 0 : static_cast<size_t>(blockWidth));
    const double floatNoData = asFloatCell(noData);
    for (int by = 0; by * static_cast<long long>(blockHeight) < height; ++by) {
        const int rows = std::min(blockHeight, height - by * blockHeight);
        for (int bx = 0; bx * static_cast<long long>(blockWidth) < width; ++bx) {
            const int columns = std::min(blockWidth, width - bx * blockWidth);
            if (band->ReadBlock(bx, by, block.data()) != CE_None) return false;
            for (int r = 0; r < rows; ++r) {
                const unsigned char* cells = block.data() + static_cast<size_t>(r) * blockWidth * typeSize;
                if (type == GDT_Float32) {
                    foldValues(reinterpret_cast<const float*>(cells), columns, floatNoData, range);
                } else {
                    GDALCopyWords64(cells, type, typeSize, row.data(), GDT_Float64, sizeof(double), columns);
                    foldValues(row.data(), columns, noData, range);
                }
            }
        }
    }
    return true;
}

bool streamedRange(GDALRasterBand* band, ValueRange& range) {
    int hasNoData = FALSE;
    double noData = band->GetNoDataValue(&hasNoData);
    if (!hasNoData) noData = std::nan("");
    int blockWidth = 0, blockHeight = 0;
    band->GetBlockSize(&blockWidth, &blockHeight);
    const long long blockCells = static_cast<long long>(blockWidth) * blockHeight;
    // Ordinary blocks (strips, tiles) are read whole; a file stored as one
    // huge block is read in row bands instead, to keep the buffer small.
    if (blockWidth > 0 && blockHeight > 0 && blockCells <= (1 << 22) &&
        GDALGetDataTypeSizeBytes(band->GetRasterDataType()) > 0)
        return blockwiseRange(band, noData, range);
    if (band->GetRasterDataType() == GDT_Float32)
        return streamedRangeAs<float>(band, GDT_Float32, asFloatCell(noData), range);
    return streamedRangeAs<double>(band, GDT_Float64, noData, range);
}

}  // namespace

void includeRange(ValueRange& range, const ValueRange& other) {
    if (!other.valid) return;
    includeValue(range, other.min);
    includeValue(range, other.max);
}

ValueRange rasterFileRange(const std::string& path, bool useStoredStatistics, bool& readable,
                           std::string& reason) {
    GDALAllRegister();
    ValueRange range;
    readable = false;
    // Our own one-line message replaces GDAL's.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDataset* dataset = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    GDALRasterBand* band = dataset ? dataset->GetRasterBand(1) : nullptr;
    if (!dataset) {
        reason = "not a raster GDAL can open";
    } else if (!band) {
        reason = "no raster band";
    } else if (std::optional<ValueRange> stored = useStoredStatistics ? storedRange(band) : std::nullopt) {
        range = *stored;
        readable = true;
    } else if (streamedRange(band, range)) {
        readable = true;
    } else {
        range = {};
        reason = "read error";
    }
    if (dataset) GDALClose(dataset);
    CPLPopErrorHandler();
    return range;
}

ValueRange seriesRange(const std::vector<std::string>& paths, bool useStoredStatistics) {
    ValueRange range;
    for (const std::string& path : paths) {
        bool readable = false;
        std::string reason;
        ValueRange file = rasterFileRange(path, useStoredStatistics, readable, reason);
        if (!readable) {
            emitMessage(MessageKind::Problem, "series range: %s skipped: %s\n", path.c_str(), reason.c_str());
            continue;
        }
        includeRange(range, file);
    }
    return range;
}

ValueRange layerRange(const float* values, size_t count, double noData) {
    ValueRange range;
    if (!values) return range;
    foldValues(values, count, asFloatCell(noData), range);
    return range;
}

#include "readers/raster_reader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <gdal_priv.h>

#include "model/alloc_report.h"
#include "model/file_checks.h"
#include "model/huge_pages.h"
#include "model/memory_limits.h"
#include "model/messages.h"


bool allocFloatArray(FloatArray& array, int64_t n) {
    array.reset();
    // calloc: large arrays come as untouched zero pages, so the zero fill is free.
    float* data = nullptr;
    if (n >= 0 && static_cast<uint64_t>(n) <= PTRDIFF_MAX / sizeof(float))
        data = static_cast<float*>(std::calloc(n > 0 ? static_cast<size_t>(n) : 1, sizeof(float)));
    if (!data) {
        reportAllocationFailure(AllocatedKind::floats);
        return false;
    }
    adviseHugePages(data, static_cast<size_t>(n) * sizeof(float));
    array = FloatArray(data, [](float* p) { std::free(p); });
    return true;
}

// No-data cells the float copy cannot tell apart: a no-data value float does
// not hold (Int32 2147483647, Float64 0.1), or a band whose values float
// rounds onto it (Float64 -9999.0000001 next to -9999). Such bands are
// compared cell by cell in their own type and their no-data cells get mark.
struct ExactNoData {
    bool active = false;
    GDALDataType type = GDT_Unknown;
    double compareTo = 0;        // the no-data value as a cell read as double equals it
    int64_t int64Value = 0;      // for 64-bit integer bands, compared natively
    uint64_t uint64Value = 0;
    float mark = 0;              // float of the no-data value when exact, else NaN
};

static bool isWideType(GDALDataType type) {
    return type == GDT_Int32 || type == GDT_UInt32 || type == GDT_Float64 || type == GDT_CInt32 ||
           type == GDT_CFloat64 || type == GDT_Int64 || type == GDT_UInt64;
}

static ExactNoData exactNoDataOf(GDALRasterBand* band) {
    ExactNoData exact;
    exact.type = band->GetRasterDataType();
    int hasNoData = FALSE;
    const double value = band->GetNoDataValue(&hasNoData);
    if (exact.type == GDT_Int64 || exact.type == GDT_UInt64) {
        exact.mark = std::numeric_limits<float>::quiet_NaN();
        if (exact.type == GDT_Int64) exact.int64Value = band->GetNoDataValueAsInt64(&hasNoData);
        else exact.uint64Value = band->GetNoDataValueAsUInt64(&hasNoData);
        exact.active = hasNoData;
        return exact;
    }
    // NaN needs no exact path: a NaN cell is never drawn.
    if (!hasNoData || std::isnan(value)) return exact;
    const bool floatHoldsIt = static_cast<double>(static_cast<float>(value)) == value;
    if (floatHoldsIt && !isWideType(exact.type)) return exact;
    exact.active = true;
    exact.mark = floatHoldsIt ? static_cast<float>(value) : std::numeric_limits<float>::quiet_NaN();
    // A Float32 band holds the float nearest its no-data value (0.1 is stored as 0.1f).
    const bool singles = exact.type == GDT_Float32 || exact.type == GDT_CFloat32;
    exact.compareTo = singles && std::fabs(value) <= FLT_MAX ? static_cast<float>(value) : value;
    return exact;
}

// Marks the no-data cells of one row of a block (source, in the band's type)
// in its float copy (target), and moves any other cell the copy rounded onto
// the mark one float away from it. scratch holds at least columns doubles.
static void markNoData(const unsigned char* source, float* target, int columns, const ExactNoData& exact,
                       double* scratch) {
    auto place = [&](int c, bool noData, double cell) {
        if (noData) target[c] = exact.mark;
        else if (target[c] == exact.mark)
            target[c] = std::nextafter(exact.mark, cell > exact.mark ? HUGE_VALF : -HUGE_VALF);
    };
    if (exact.type == GDT_Int64 || exact.type == GDT_UInt64) {
        for (int c = 0; c < columns; ++c) {
            bool noData;
            if (exact.type == GDT_Int64) {
                int64_t cell;
                std::memcpy(&cell, source + static_cast<size_t>(c) * 8, 8);
                noData = cell == exact.int64Value;
            } else {
                uint64_t cell;
                std::memcpy(&cell, source + static_cast<size_t>(c) * 8, 8);
                noData = cell == exact.uint64Value;
            }
            if (noData) target[c] = exact.mark;  // the mark is NaN: nothing rounds onto it
        }
        return;
    }
    const int typeSize = GDALGetDataTypeSizeBytes(exact.type);
    GDALCopyWords64(source, exact.type, typeSize, scratch, GDT_Float64, sizeof(double), columns);
    for (int c = 0; c < columns; ++c) place(c, scratch[c] == exact.compareTo, scratch[c]);
}

// Copies band 1 block by block into values, the file's last row first.
// ReadBlock bypasses GDAL's block cache: every block is read once, so caching
// it would only cost time and a second copy of the raster in memory.
// Returns false when the block buffer cannot be had; a failed read leaves zeros.
static bool readBandSouthFirst(GDALRasterBand* band, float* values, int width, int height,
                               const ExactNoData& exact) {
    int blockWidth = 0, blockHeight = 0;
    band->GetBlockSize(&blockWidth, &blockHeight);
    GDALDataType type = band->GetRasterDataType();
    int typeSize = GDALGetDataTypeSizeBytes(type);
    if (blockWidth <= 0 || blockHeight <= 0 || typeSize <= 0) return true;

    uint64_t blockBytes = static_cast<uint64_t>(blockWidth) * blockHeight * typeSize;
    std::unique_ptr<unsigned char[]> block;
    std::unique_ptr<double[]> scratch;
    if (blockBytes <= PTRDIFF_MAX) block.reset(new (std::nothrow) unsigned char[blockBytes]);
    if (block && exact.active) scratch.reset(new (std::nothrow) double[static_cast<size_t>(blockWidth)]);
    if (!block || (exact.active && !scratch)) {
        reportAllocationFailure(AllocatedKind::floats);
        return false;
    }

    int blocksAcross = static_cast<int>((static_cast<int64_t>(width) + blockWidth - 1) / blockWidth);
    int blocksDown = static_cast<int>((static_cast<int64_t>(height) + blockHeight - 1) / blockHeight);
    for (int by = 0; by < blocksDown; ++by) {
        int top = by * blockHeight;
        int rows = std::min(blockHeight, height - top);
        for (int bx = 0; bx < blocksAcross; ++bx) {
            if (band->ReadBlock(bx, by, block.get()) != CE_None) {
                std::memset(values, 0, static_cast<size_t>(width) * height * sizeof(float));
                return true;
            }
            int left = bx * blockWidth;
            int columns = std::min(blockWidth, width - left);
            for (int r = 0; r < rows; ++r) {
                const unsigned char* source = block.get() + static_cast<size_t>(r) * blockWidth * typeSize;
                float* target = values + static_cast<size_t>(height - 1 - (top + r)) * width + left;
                GDALCopyWords64(source, type, typeSize, target, GDT_Float32, sizeof(float), columns);
                if (exact.active) markNoData(source, target, columns, exact, scratch.get());
            }
        }
    }
    return true;
}

// A raster larger than the memory this process can still be given would
// swap, meet the OOM killer or end in a failed allocation part-way.
static bool fitsInMemory(const std::string& path, int64_t bytes) {
    const int64_t available = memoryForDataBytes();
    if (available < 0 || bytes <= available) return true;
    emitMessage(MessageKind::Problem, "raster %s needs %lld MB, only %lld MB available: left empty\n", path.c_str(),
                static_cast<long long>(bytes >> 20), static_cast<long long>(available >> 20));
    return false;
}

void readGridRaster(std::string path, FloatArray& values, RasterPlacement& placement) {
    GDALAllRegister();
    emitMessage(MessageKind::Note, "%s\n", path.c_str());
    if (refuseSpecialFile(path)) return;

    GDALDataset* dataset = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    if (!dataset) {
        emitMessage(MessageKind::Problem, "file %s could not be opened by GDAL. Please check filepaths!", path.c_str());
        return;
    }
    GDALRasterBand* band = dataset->GetRasterBand(1);
    if (!band) {
        emitMessage(MessageKind::Problem, "file %s holds no raster band\n", path.c_str());
        GDALClose(dataset);
        return;
    }

    int32_t columns = band->GetXSize();
    int32_t rows = band->GetYSize();
    // Layer code indexes cells with int32, so 2^31 cells or more cannot be held.
    int64_t cellCount = static_cast<int64_t>(columns) * rows;
    bool held = cellCount < (int64_t(1) << 31);
    if (!held)
        emitMessage(MessageKind::Problem, "raster %s is too large: %d x %d cells\n", path.c_str(), columns, rows);
    const ExactNoData exact = exactNoDataOf(band);
    held = held && fitsInMemory(path, cellCount * static_cast<int64_t>(sizeof(float))) &&
           allocFloatArray(values, cellCount) && readBandSouthFirst(band, values.get(), columns, rows, exact);
    if (!held) {
        // An empty grid: no array, 0 x 0 cells, the placement left as it was.
        values.reset();
        placement.width = 0;
        placement.height = 0;
        GDALClose(dataset);
        return;
    }

    // Without georeferencing GDAL still fills in its default transform.
    double transform[6] = {0, 1, 0, 0, 0, 1};
    (void)dataset->GetGeoTransform(transform);
    placement.width = columns;
    placement.height = rows;
    // Cells are taken as square and north-up: term 1 is also the row spacing.
    placement.cellSize = transform[1];
    placement.xll = transform[1] * 0.5 + transform[0];
    placement.yll = transform[3] - placement.cellSize * 0.5 - (rows - 1) * placement.cellSize;
    // GDAL's nominal "no value" is -1e10, but GTiff bands without one report
    // 0, which would hide every zero cell.
    int hasNoData = FALSE;
    double bandNoData = band->GetNoDataValue(&hasNoData);
    placement.noData = hasNoData ? bandNoData : -1e10;
    // A value float does not hold could never be found among the floats: its cells carry NaN.
    if (exact.active) placement.noData = std::isnan(exact.mark) ? std::numeric_limits<double>::quiet_NaN() : bandNoData;
    GDALClose(dataset);
}

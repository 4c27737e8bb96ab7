#include "readers/raster_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <gdal_priv.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

// First-touch page faults, one per 4 KiB page, cost more than reading a large
// raster itself; transparent huge pages cut them 512-fold where allowed.
static void preferHugePages(void* data, size_t bytes) {
#ifdef __linux__
    const uintptr_t huge = uintptr_t(2) << 20;
    if (bytes < 4 * huge) return;
    uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

bool allocFloatArray(FloatArray& array, int64_t n) {
    array.reset();
    // calloc: large arrays come as untouched zero pages, so the zero fill is free.
    float* data = nullptr;
    if (n >= 0 && static_cast<uint64_t>(n) <= PTRDIFF_MAX / sizeof(float))
        data = static_cast<float*>(std::calloc(n > 0 ? static_cast<size_t>(n) : 1, sizeof(float)));
    if (!data) {
        std::printf("error in malloc 1D float");
        std::fflush(stdout);
        return false;
    }
    preferHugePages(data, static_cast<size_t>(n) * sizeof(float));
    array = FloatArray(data, [](float* p) { std::free(p); });
    return true;
}

// Copies band 1 block by block into values, the file's last row first.
// ReadBlock bypasses GDAL's block cache: every block is read once, so caching
// it would only cost time and a second copy of the raster in memory.
// Returns false when the block buffer cannot be had; a failed read leaves zeros.
static bool readBandSouthFirst(GDALRasterBand* band, float* values, int width, int height) {
    int blockWidth = 0, blockHeight = 0;
    band->GetBlockSize(&blockWidth, &blockHeight);
    GDALDataType type = band->GetRasterDataType();
    int typeSize = GDALGetDataTypeSizeBytes(type);
    if (blockWidth <= 0 || blockHeight <= 0 || typeSize <= 0) return true;

    uint64_t blockBytes = static_cast<uint64_t>(blockWidth) * blockHeight * typeSize;
    std::unique_ptr<unsigned char[]> block;
    if (blockBytes <= PTRDIFF_MAX) block.reset(new (std::nothrow) unsigned char[blockBytes]);
    if (!block) {
        std::printf("error in malloc 1D float");
        std::fflush(stdout);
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
            }
        }
    }
    return true;
}

void readGridRaster(std::string path, FloatArray& values, int32_t& width, int32_t& height,
                    double& cellSize, double& xll, double& yll, double& noData) {
    GDALAllRegister();
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    GDALDataset* dataset = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    if (!dataset) {
        std::printf("file %s could not be opened by GDAL. Please check filepaths!", path.c_str());
        std::fflush(stdout);
        return;
    }
    GDALRasterBand* band = dataset->GetRasterBand(1);
    if (!band) {
        std::printf("file %s holds no raster band\n", path.c_str());
        GDALClose(dataset);
        return;
    }

    int32_t columns = band->GetXSize();
    int32_t rows = band->GetYSize();
    // Layer code indexes cells with int32, so 2^31 cells or more cannot be held.
    int64_t cellCount = static_cast<int64_t>(columns) * rows;
    bool held = cellCount < (int64_t(1) << 31);
    if (!held) std::printf("raster %s is too large: %d x %d cells\n", path.c_str(), columns, rows);
    held = held && allocFloatArray(values, cellCount) && readBandSouthFirst(band, values.get(), columns, rows);
    if (!held) {
        // An empty grid: no array, 0 x 0 cells, the placement left as it was.
        values.reset();
        width = 0;
        height = 0;
        GDALClose(dataset);
        return;
    }

    // Without georeferencing GDAL still fills in its default transform.
    double transform[6] = {0, 1, 0, 0, 0, 1};
    (void)dataset->GetGeoTransform(transform);
    width = columns;
    height = rows;
    // Cells are taken as square and north-up: term 1 is also the row spacing.
    cellSize = transform[1];
    xll = transform[1] * 0.5 + transform[0];
    yll = transform[3] - cellSize * 0.5 - (height - 1) * cellSize;
    // GDAL's nominal "no value" is -1e10, but GTiff bands without one report
    // 0, which would hide every zero cell.
    int hasNoData = FALSE;
    double bandNoData = band->GetNoDataValue(&hasNoData);
    noData = hasNoData ? bandNoData : -1e10;
    GDALClose(dataset);
}

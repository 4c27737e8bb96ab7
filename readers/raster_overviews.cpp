#include "readers/raster_overviews.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gdal.h>
#include <gdal_utils.h>

#include "model/messages.h"

namespace {

// Sides of the coarsest overview at most: gdaladdo's own default, so that the
// bench compares like with like; the root tile reads little more than that.
constexpr int kTopSide = 256;

struct DatasetCloser {
    // Lets unique_ptr close GDAL handles; unique_ptr calls its deleter only for a non-null
    // pointer, so a failed open needs no check.
    void operator()(void* d) const { GDALClose(static_cast<GDALDatasetH>(d)); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

Dataset openQuietly(const std::string& path) {
    // A file GDAL cannot open yields null without printed errors. The handler is popped right
    // after, so later errors report as usual.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    Dataset dataset(GDALOpen(path.c_str(), GA_ReadOnly));
    CPLPopErrorHandler();
    return dataset;
}

bool hasOverviews(GDALDatasetH dataset) {
    // Only band 1 is checked, matching the overviews built here, which are for band 1 only.
    GDALRasterBandH band = GDALGetRasterCount(dataset) > 0 ? GDALGetRasterBand(dataset, 1) : nullptr;
    return band && GDALGetOverviewCount(band) > 0;
}

std::string folderOf(const std::string& path) {
    // "a/b.tif" gives "a", "/b.tif" gives "/", and "b.tif" gives ".".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's absolute path, size and modification time, which name its
// overviews in the cache folder: a file changed or replaced gets new ones.
bool fileIdentity(const std::string& path, std::string& absolute, std::string& identity) {
    char resolved[PATH_MAX];
    struct stat st {};
    // realpath resolves links and relative parts, so two paths to one file share an identity. The
    // nanosecond modification time makes a rewrite within the same second a new identity.
    if (!realpath(path.c_str(), resolved) || stat(resolved, &st) != 0) return false;
    absolute = resolved;
    identity = absolute + "\n" + std::to_string(static_cast<long long>(st.st_size)) + "\n" +
               std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
               std::to_string(static_cast<long long>(st.st_mtim.tv_nsec));
    return true;
}

std::string cacheName(const std::string& absolute, const std::string& identity) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a, 64 bits
    // The whole identity is hashed, not only the path, so a changed file gets a new name while
    // keeping its base name: "x.tif-" then 16 hex digits then ".vrt".
    for (unsigned char c : identity) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    // %016llx always writes 16 digits, which with the NUL fill hex exactly.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return nameOf(absolute) + "-" + hex + ".vrt";
}

bool makeFolders(const std::string& folder) {
    std::error_code error;
    // An existing folder is not an error; is_directory rejects a path that exists as a plain file.
    std::filesystem::create_directories(folder, error);
    return !error && std::filesystem::is_directory(folder, error);
}

// A temporary ".<name>.tmp-XXXXXX<suffix>" in the folder, created (so the
// name is ours) and closed; "" when the folder takes no new file.
std::string temporaryVrt(const std::string& folder, const std::string& name, const std::string& suffix = ".vrt") {
    std::string pattern = folder + "/." + name + ".tmp-XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemps fills the six X's and keeps `suffix` after them, creating the file exclusively so
    // no other name collides.
    const int fd = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return "";
    // Only the name is needed: the empty file reserves it, and GDAL writes over it later.
    close(fd);
    return buffer.data();
}

bool canCreateIn(const std::string& folder) {
    // Creation is tried instead of judged by permissions, and the probe is removed at once.
    const std::string probe = temporaryVrt(folder, "write-test");
    if (probe.empty()) return false;
    std::remove(probe.c_str());
    return true;
}

void removeTemporaries(const std::string& vrt) {
    // Removes the temporary dataset and the sidecars GDAL may write beside it; files already
    // renamed away are simply not found.
    for (const char* suffix : {"", ".ovr", ".ovr.aux.xml", ".aux.xml"}) std::remove((vrt + suffix).c_str());
}

std::vector<int> overviewFactors(int width, int height) {
    std::vector<int> factors;
    // Doubles from 2 until the coarsest level fits kTopSide on both sides: 5000 x 3000 stops at 32
    // (157 x 94), giving 2, 4, 8, 16, 32. The 2^30 bound keeps the factor within int.
    for (int factor = 2; factor < (1 << 30); factor *= 2) {
        factors.push_back(factor);
        if ((width + factor - 1) / factor <= kTopSide && (height + factor - 1) / factor <= kTopSide) break;
    }
    return factors;
}

// Builds the overviews of band 1 of `source` into `ovr` through a temporary
// dataset in `folder` that reads the source: GDAL writes them beside that
// dataset, under its temporary name, and they are renamed only when whole.
// With `keptVrt`, the dataset is kept under that name too. "" or the reason.
std::string buildThrough(const std::string& source, const std::string& folder, const std::string& ovr,
                         const std::string& keptVrt, const std::vector<int>& factors, const OverviewRequest& request) {
    // The temporary dataset is made in the target folder, so the renames below stay within one
    // folder.
    const std::string vrt = temporaryVrt(folder, nameOf(ovr));
    if (vrt.empty()) return std::string("no file can be made in ") + folder + ": " + std::strerror(errno);
    std::string why;
    {
        Dataset original = openQuietly(source);
        // A one-band VRT reading the source: GDAL writes its overviews beside this dataset, never
        // beside the source.
        const char* args[] = {"-of", "VRT", "-b", "1", nullptr};
        GDALTranslateOptions* options = GDALTranslateOptionsNew(const_cast<char**>(args), nullptr);
        int usageError = FALSE;
        Dataset stand(original ? GDALTranslate(vrt.c_str(), original.get(), options, &usageError) : nullptr);
        GDALTranslateOptionsFree(options);
        const bool written = static_cast<bool>(stand) && !usageError;
        stand.reset();  // written out; it reads through the original, so it goes first
        original.reset();
        // Reopened from disk so that the overviews are built on the VRT as written.
        Dataset reading = written ? openQuietly(vrt) : nullptr;
        std::vector<int> levels = factors;
        const int band = 1;
        if (!reading) {
            why = "the file could not be read through GDAL";
        } else {
            CPLErrorReset();
            // A stop asked for by the progress is said by our own line, not GDAL's.
            CPLPushErrorHandler(CPLQuietErrorHandler);
            // The API takes non-const arrays, hence the cast on the one-entry band list {1}. The
            // progress callback can stop the build.
            const CPLErr built = GDALBuildOverviews(reading.get(), "AVERAGE", static_cast<int>(levels.size()),
                                                    levels.data(), 1, const_cast<int*>(&band), request.progress,
                                                    request.progressArg);
            CPLPopErrorHandler();
            // GDAL's last message is used, or "GDAL stopped" when it left none, for example after
            // a stop asked for by the progress.
            if (built != CE_None) why = CPLGetLastErrorMsg()[0] ? CPLGetLastErrorMsg() : "GDAL stopped";
            if (built == CE_None && !hasOverviews(reading.get())) why = "GDAL made none";
        }
    }
    // The .ovr is renamed first. If keeping the VRT then fails, the .ovr is removed so that no
    // overview file lies without its dataset.
    if (why.empty() && std::rename((vrt + ".ovr").c_str(), ovr.c_str()) != 0)
        why = std::string("renaming failed: ") + std::strerror(errno);
    if (why.empty() && !keptVrt.empty() && std::rename(vrt.c_str(), keptVrt.c_str()) != 0) {
        why = std::string("renaming failed: ") + std::strerror(errno);
        std::remove(ovr.c_str());
    }
    // Runs on success and failure alike, clearing whatever temporaries remain.
    removeTemporaries(vrt);
    return why;
}

}  // namespace

std::string overviewCacheFolder() {
    // XDG_CACHE_HOME is used when absolute, else HOME/.cache. With neither, "" tells callers there
    // is no cache folder.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // The base directory specification ignores a relative path.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/vemo-viewer/overviews";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/vemo-viewer/overviews";
    return "";
}

std::string cachedOverviewDataset(const std::string& path) {
    std::string absolute, identity;
    const std::string folder = overviewCacheFolder();
    if (folder.empty() || !fileIdentity(path, absolute, identity)) return "";
    const std::string vrt = folder + "/" + cacheName(absolute, identity);
    struct stat st {};
    if (stat(vrt.c_str(), &st) != 0 || stat((vrt + ".ovr").c_str(), &st) != 0) return "";
    return vrt;
}

OverviewOutcome prepareOverviews(const std::string& path, const OverviewRequest& request) {
    // Registers the drivers, so this can be the first GDAL call made.
    GDALAllRegister();
    Dataset dataset = openQuietly(path);
    if (!dataset || GDALGetRasterCount(dataset.get()) < 1) return OverviewOutcome::NotBuilt;
    if (hasOverviews(dataset.get()) || !cachedOverviewDataset(path).empty()) return OverviewOutcome::Present;
    const int width = GDALGetRasterXSize(dataset.get()), height = GDALGetRasterYSize(dataset.get());
    // Widened to int64 so that width times height cannot overflow int.
    if (int64_t{width} * height < request.minCells) return OverviewOutcome::Small;
    const bool oneBand = GDALGetRasterCount(dataset.get()) == 1;
    // Closed before building, since buildThrough opens the source itself.
    dataset.reset();

    std::string absolute, identity;
    if (!fileIdentity(path, absolute, identity)) return OverviewOutcome::NotBuilt;
    const std::vector<int> factors = overviewFactors(width, height);
    // Beside the file when its folder takes a new file (tried, not judged by
    // permissions: root writes anywhere but on a read-only mount or an
    // immutable folder). A raster of several bands gets a one-band stand-in
    // in the cache, as a .ovr of band 1 only beside it would mislead other
    // programs reading its other bands.
    const bool beside = oneBand && canCreateIn(folderOf(path));
    const std::string folder = beside ? folderOf(path) : overviewCacheFolder();
    // The cache folder must exist or be creatable and must take a new file.
    if (!beside && (folder.empty() || !makeFolders(folder) || !canCreateIn(folder))) {
        emitMessage(MessageKind::Note,
                    "%s has no overviews and neither its folder nor a cache folder takes them: every distant view "
                    "reads all its %d x %d cells\n",
                    path.c_str(), width, height);
        return OverviewOutcome::NotBuilt;
    }
    // Beside the file no VRT is kept: GDAL finds path.ovr when it opens the file itself.
    const std::string keptVrt = beside ? "" : folder + "/" + cacheName(absolute, identity);
    // GDAL looks for "<name as opened>.ovr".
    const std::string ovr = beside ? path + ".ovr" : keptVrt + ".ovr";
    emitMessage(MessageKind::Note,
                "%s has no overviews: building them once in %s (average, factors 2 to %d), as every distant view "
                "would otherwise read all its %d x %d cells\n",
                path.c_str(), beside ? ovr.c_str() : folder.c_str(), factors.back(), width, height);
    // The absolute path is opened, so the source is read through its resolved location.
    const std::string why = buildThrough(absolute, folder, ovr, keptVrt, factors, request);
    if (why.empty()) return beside ? OverviewOutcome::BuiltBeside : OverviewOutcome::BuiltInCache;
    emitMessage(MessageKind::Problem,
                "overviews of %s could not be built (%s): reduced windows are read from the file\n", path.c_str(),
                why.c_str());
    return OverviewOutcome::NotBuilt;
}

int32_t coarseCopyLevel(int64_t width, int64_t height, int64_t coarsestWidth, int64_t coarsestHeight,
                        int64_t minCells) {
    // Returns 0 when the coarsest existing level already fits in minCells. Otherwise it returns
    // the smallest level whose block grid fits: 100000 x 80000 with minCells 4,000,000 gives 3125
    // x 2500 at level 5, which is too many, and 1563 x 1250 at level 6, so 6. Levels stop at 40.
    if (width <= 0 || height <= 0 || coarsestWidth * coarsestHeight <= minCells) return 0;
    int32_t level = 1;
    while (level < 40 && ((width + (int64_t{1} << level) - 1) >> level) * ((height + (int64_t{1} << level) - 1) >> level) >
                             minCells)
        ++level;
    return level;
}

namespace {

std::string coarseCopyName(const std::string& absolute, const std::string& identity, int32_t level) {
    std::string name = cacheName(absolute, identity);
    return name.substr(0, name.size() - 4) + ".coarse" + std::to_string(level) + ".tif";
}

// Starts from band 1's full size and keeps the overview with the fewest cells, then asks
// coarseCopyLevel whether that is coarse enough.
int32_t coarseLevelOf(GDALDatasetH dataset, int64_t minCells) {
    GDALRasterBandH band = GDALGetRasterCount(dataset) > 0 ? GDALGetRasterBand(dataset, 1) : nullptr;
    if (!band) return 0;
    int64_t cw = GDALGetRasterBandXSize(band), ch = GDALGetRasterBandYSize(band);
    for (int i = 0; i < GDALGetOverviewCount(band); ++i) {
        GDALRasterBandH o = GDALGetOverview(band, i);
        if (o && int64_t{GDALGetRasterBandXSize(o)} * GDALGetRasterBandYSize(o) < cw * ch)
            cw = GDALGetRasterBandXSize(o), ch = GDALGetRasterBandYSize(o);
    }
    return coarseCopyLevel(GDALGetRasterBandXSize(band), GDALGetRasterBandYSize(band), cw, ch, minCells);
}

// Block means of coarse cells [c0, c1) x [r0, r1) into `out` (row after row):
// the whole blocks in one reduced read, a short last column or row of blocks
// (the raster's edge) in reads of their own, so that every cell is the mean of
// its own block and of no other.
bool readBlockMeans(GDALRasterBandH band, int64_t width, int64_t height, int32_t level, int64_t c0, int64_t c1,
                    int64_t r0, int64_t r1, std::vector<float>& out) {
    // A block is 2^level cells on a side.
    const int64_t block = int64_t{1} << level;
    const int64_t columns = c1 - c0;
    out.assign(static_cast<size_t>(columns * (r1 - r0)), 0.0f);
    // Blocks below wholeColumns and wholeRows lie wholly inside the raster. With width 1003 at
    // level 3, blocks 0 to 124 are whole, and block 125 covers only columns 1000 to 1002.
    const int64_t wholeColumns = std::min(c1, width / block), wholeRows = std::min(r1, height / block);
    struct Part {
        int64_t a0, a1;
    };
    // Either part may be empty; the second holds at most the one edge block.
    const Part across[2] = {{c0, std::max(c0, wholeColumns)}, {std::max(c0, wholeColumns), c1}};
    const Part down[2] = {{r0, std::max(r0, wholeRows)}, {std::max(r0, wholeRows), r1}};
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    // Average resampling makes each output cell the mean of its own source window.
    extra.eResampleAlg = GRIORA_Average;
    for (const Part& rows : down)
        for (const Part& cols : across) {
            if (rows.a1 <= rows.a0 || cols.a1 <= cols.a0) continue;
            const int64_t x0 = cols.a0 * block, x1 = std::min(width, cols.a1 * block);
            const int64_t y0 = rows.a0 * block, y1 = std::min(height, rows.a1 * block);
            // The line spacing of columns floats lets each of the up to four sub-reads land at its
            // own place in the strip.
            float* first = out.data() + (rows.a0 - r0) * columns + (cols.a0 - c0);
            if (GDALRasterIOEx(band, GF_Read, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                               static_cast<int>(y1 - y0), first, static_cast<int>(cols.a1 - cols.a0),
                               static_cast<int>(rows.a1 - rows.a0), GDT_Float32, 0,
                               static_cast<GSpacing>(columns * sizeof(float)), &extra) != CE_None)
                return false;
        }
    return true;
}

// Writes the copy under `temporary`: "" or the reason.
std::string writeCoarseCopy(GDALDatasetH source, int32_t level, const std::string& temporary,
                            const OverviewRequest& request) {
    GDALRasterBandH band = GDALGetRasterBand(source, 1);
    const int64_t width = GDALGetRasterBandXSize(band), height = GDALGetRasterBandYSize(band);
    const int64_t block = int64_t{1} << level;
    // Rounded up, so an edge block that is only partly inside the raster still gets a cell.
    const int64_t cw = (width + block - 1) / block, ch = (height + block - 1) / block;
    GDALDriverH gtiff = GDALGetDriverByName("GTiff");
    if (!gtiff) return "GDAL has no GeoTIFF driver";
    // Uncompressed 256-pixel tiles of Float32, one band.
    const char* create[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=NONE", nullptr};
    Dataset copy(GDALCreate(gtiff, temporary.c_str(), static_cast<int>(cw), static_cast<int>(ch), 1, GDT_Float32,
                            const_cast<char**>(create)));
    if (!copy) return CPLGetLastErrorMsg()[0] ? CPLGetLastErrorMsg() : "the copy could not be created";
    double transform[6];
    // Pixel sizes are scaled by the block while the origin stays, since the block grid starts at
    // the raster's origin. Without a geotransform, none is set.
    if (GDALGetGeoTransform(source, transform) == CE_None) {
        transform[1] *= static_cast<double>(block);
        transform[5] *= static_cast<double>(block);
        GDALSetGeoTransform(copy.get(), transform);
    }
    int hasNoData = FALSE;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    GDALRasterBandH out = GDALGetRasterBand(copy.get(), 1);
    if (hasNoData) GDALSetRasterNoDataValue(out, noData);
    constexpr int64_t kStripRows = 64;  // of the copy: a strip reads 64 blocks of rows of the raster
    std::vector<float> strip;
    // Strips of up to 64 copy rows keep the buffer small. With ch = 200, the strips are rows 0-64,
    // 64-128, 128-192 and 192-200.
    for (int64_t r0 = 0; r0 < ch; r0 += kStripRows) {
        const int64_t r1 = std::min(ch, r0 + kStripRows);
        if (!readBlockMeans(band, width, height, level, 0, cw, r0, r1, strip)) return "the raster could not be read";
        if (GDALRasterIO(out, GF_Write, 0, static_cast<int>(r0), static_cast<int>(cw), static_cast<int>(r1 - r0),
                         strip.data(), static_cast<int>(cw), static_cast<int>(r1 - r0), GDT_Float32, 0, 0) != CE_None)
            return "the copy could not be written";
        // Strips report progress from 0 to 0.9; after the first of 200 rows it is 0.288. A false
        // return from the callback stops the copy.
        if (request.progress && !request.progress(0.9 * static_cast<double>(r1) / ch, "", request.progressArg))
            return "stopped";
    }
    // The copy gets its own average overviews, with no progress reported while they are built.
    const std::vector<int> levels = overviewFactors(static_cast<int>(cw), static_cast<int>(ch));
    const int first = 1;
    if (GDALBuildOverviews(copy.get(), "AVERAGE", static_cast<int>(levels.size()), const_cast<int*>(levels.data()), 1,
                           const_cast<int*>(&first), nullptr, nullptr) != CE_None)
        return "its overviews could not be built";
    if (request.progress) request.progress(1.0, "", request.progressArg);
    copy.reset();  // flushed and closed before the rename
    return "";
}

}  // namespace

std::string cachedCoarseCopy(const std::string& path, int32_t* level) {
    std::string absolute, identity;
    const std::string folder = overviewCacheFolder();
    if (folder.empty() || !fileIdentity(path, absolute, identity)) return "";
    // Levels 1 to 39 are tried, and the first copy found is returned. *level is written only on a
    // hit.
    for (int32_t l = 1; l < 40; ++l) {
        const std::string copy = folder + "/" + coarseCopyName(absolute, identity, l);
        struct stat st {};
        if (stat(copy.c_str(), &st) != 0) continue;
        *level = l;
        return copy;
    }
    return "";
}

bool prepareCoarseCopy(const std::string& path, const OverviewRequest& request) {
    GDALAllRegister();
    Dataset dataset = openQuietly(path);
    if (!dataset) return false;
    const int32_t level = coarseLevelOf(dataset.get(), request.minCells);
    // Level 0: the existing overviews already reach few enough cells, or there is no band.
    if (level == 0) return false;
    int32_t found = 0;
    // A copy is reused only at the level computed now; one at another level leaves this one to be
    // written under its own name.
    if (!cachedCoarseCopy(path, &found).empty() && found == level) return true;
    std::string absolute, identity;
    const std::string folder = overviewCacheFolder();
    if (folder.empty() || !fileIdentity(path, absolute, identity) || !makeFolders(folder) || !canCreateIn(folder)) {
        emitMessage(MessageKind::Note,
                    "%s has no coarse overviews and no cache folder takes a coarse copy: distant views read many "
                    "cells\n",
                    path.c_str());
        return false;
    }
    const std::string name = coarseCopyName(absolute, identity, level);
    emitMessage(MessageKind::Note,
                "%s has no overviews coarser than a few million cells: writing a coarse copy once in %s (block "
                "means of %lld x %lld cells)\n",
                path.c_str(), folder.c_str(), 1LL << level, 1LL << level);
    // Keeps the .tif suffix after the random part of the temporary name.
    const std::string temporary = temporaryVrt(folder, name, ".tif");
    std::string why = temporary.empty() ? std::string("no file can be made in ") + folder : "";
    if (why.empty()) {
        // GDAL stays quiet while writing, and the returned reason is reported once below instead.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        why = writeCoarseCopy(dataset.get(), level, temporary, request);
        CPLPopErrorHandler();
    }
    if (why.empty() && std::rename(temporary.c_str(), (folder + "/" + name).c_str()) != 0)
        why = std::string("renaming failed: ") + std::strerror(errno);
    // After a successful rename, the temporary no longer exists, and this removes only any
    // sidecars left beside it.
    if (!temporary.empty()) removeTemporaries(temporary);
    if (why.empty()) return true;
    emitMessage(MessageKind::Problem, "the coarse copy of %s could not be written (%s)\n", path.c_str(), why.c_str());
    return false;
}

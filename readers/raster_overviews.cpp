#include "readers/raster_overviews.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    void operator()(void* d) const { GDALClose(static_cast<GDALDatasetH>(d)); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

Dataset openQuietly(const std::string& path) {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    Dataset dataset(GDALOpen(path.c_str(), GA_ReadOnly));
    CPLPopErrorHandler();
    return dataset;
}

bool hasOverviews(GDALDatasetH dataset) {
    GDALRasterBandH band = GDALGetRasterCount(dataset) > 0 ? GDALGetRasterBand(dataset, 1) : nullptr;
    return band && GDALGetOverviewCount(band) > 0;
}

std::string folderOf(const std::string& path) {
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
    if (!realpath(path.c_str(), resolved) || stat(resolved, &st) != 0) return false;
    absolute = resolved;
    identity = absolute + "\n" + std::to_string(static_cast<long long>(st.st_size)) + "\n" +
               std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
               std::to_string(static_cast<long long>(st.st_mtim.tv_nsec));
    return true;
}

std::string cacheName(const std::string& absolute, const std::string& identity) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a, 64 bits
    for (unsigned char c : identity) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return nameOf(absolute) + "-" + hex + ".vrt";
}

bool makeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A temporary ".<name>.tmp-XXXXXX.vrt" in the folder, created (so the name is
// ours) and closed; "" when the folder takes no new file.
std::string temporaryVrt(const std::string& folder, const std::string& name) {
    std::string pattern = folder + "/." + name + ".tmp-XXXXXX.vrt";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), 4);
    if (fd < 0) return "";
    close(fd);
    return buffer.data();
}

bool canCreateIn(const std::string& folder) {
    const std::string probe = temporaryVrt(folder, "write-test");
    if (probe.empty()) return false;
    std::remove(probe.c_str());
    return true;
}

void removeTemporaries(const std::string& vrt) {
    for (const char* suffix : {"", ".ovr", ".ovr.aux.xml", ".aux.xml"}) std::remove((vrt + suffix).c_str());
}

std::vector<int> overviewFactors(int width, int height) {
    std::vector<int> factors;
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
    const std::string vrt = temporaryVrt(folder, nameOf(ovr));
    if (vrt.empty()) return std::string("no file can be made in ") + folder + ": " + std::strerror(errno);
    std::string why;
    {
        Dataset original = openQuietly(source);
        const char* args[] = {"-of", "VRT", "-b", "1", nullptr};
        GDALTranslateOptions* options = GDALTranslateOptionsNew(const_cast<char**>(args), nullptr);
        int usageError = FALSE;
        Dataset stand(original ? GDALTranslate(vrt.c_str(), original.get(), options, &usageError) : nullptr);
        GDALTranslateOptionsFree(options);
        const bool written = static_cast<bool>(stand) && !usageError;
        stand.reset();  // written out; it reads through the original, so it goes first
        original.reset();
        Dataset reading = written ? openQuietly(vrt) : nullptr;
        std::vector<int> levels = factors;
        const int band = 1;
        if (!reading) {
            why = "the file could not be read through GDAL";
        } else {
            CPLErrorReset();
            // A stop asked for by the progress is said by our own line, not GDAL's.
            CPLPushErrorHandler(CPLQuietErrorHandler);
            const CPLErr built = GDALBuildOverviews(reading.get(), "AVERAGE", static_cast<int>(levels.size()),
                                                    levels.data(), 1, const_cast<int*>(&band), request.progress,
                                                    request.progressArg);
            CPLPopErrorHandler();
            if (built != CE_None) why = CPLGetLastErrorMsg()[0] ? CPLGetLastErrorMsg() : "GDAL stopped";
            if (built == CE_None && !hasOverviews(reading.get())) why = "GDAL made none";
        }
    }
    if (why.empty() && std::rename((vrt + ".ovr").c_str(), ovr.c_str()) != 0)
        why = std::string("renaming failed: ") + std::strerror(errno);
    if (why.empty() && !keptVrt.empty() && std::rename(vrt.c_str(), keptVrt.c_str()) != 0) {
        why = std::string("renaming failed: ") + std::strerror(errno);
        std::remove(ovr.c_str());
    }
    removeTemporaries(vrt);
    return why;
}

}  // namespace

std::string overviewCacheFolder() {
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
    GDALAllRegister();
    Dataset dataset = openQuietly(path);
    if (!dataset || GDALGetRasterCount(dataset.get()) < 1) return OverviewOutcome::NotBuilt;
    if (hasOverviews(dataset.get()) || !cachedOverviewDataset(path).empty()) return OverviewOutcome::Present;
    const int width = GDALGetRasterXSize(dataset.get()), height = GDALGetRasterYSize(dataset.get());
    if (int64_t{width} * height < request.minCells) return OverviewOutcome::Small;
    const bool oneBand = GDALGetRasterCount(dataset.get()) == 1;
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
    if (!beside && (folder.empty() || !makeFolders(folder) || !canCreateIn(folder))) {
        emitMessage(MessageKind::Note,
                    "%s has no overviews and neither its folder nor a cache folder takes them: every distant view "
                    "reads all its %d x %d cells\n",
                    path.c_str(), width, height);
        return OverviewOutcome::NotBuilt;
    }
    const std::string keptVrt = beside ? "" : folder + "/" + cacheName(absolute, identity);
    // GDAL looks for "<name as opened>.ovr".
    const std::string ovr = beside ? path + ".ovr" : keptVrt + ".ovr";
    emitMessage(MessageKind::Note,
                "%s has no overviews: building them once in %s (average, factors 2 to %d), as every distant view "
                "would otherwise read all its %d x %d cells\n",
                path.c_str(), beside ? ovr.c_str() : folder.c_str(), factors.back(), width, height);
    const std::string why = buildThrough(absolute, folder, ovr, keptVrt, factors, request);
    if (why.empty()) return beside ? OverviewOutcome::BuiltBeside : OverviewOutcome::BuiltInCache;
    emitMessage(MessageKind::Problem,
                "overviews of %s could not be built (%s): reduced windows are read from the file\n", path.c_str(),
                why.c_str());
    return OverviewOutcome::NotBuilt;
}

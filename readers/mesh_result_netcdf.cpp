// What the UGRID and SWW readers share: faces, quantities, times and the
// per-step read of a NetCDF variable.
#include <algorithm>
#include <cmath>
#include <cctype>
#include <limits>
#include <new>

#include <netcdf.h>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/huge_pages.h"
#include "model/memory_limits.h"
#include "model/messages.h"
#include "readers/mesh_result_parts.h"
#include "readers/netcdf_file.h"
#include "readers/time_units.h"

bool meshMemoryAllows(int64_t bytes, const std::string& what, std::string& error) {
    const int64_t available = memoryForDataBytes();
    if (available >= 0 && bytes > available) {
        error = what + " needs " + std::to_string(bytes >> 20) + " MB, only " + std::to_string(available >> 20) +
                " MB available";
        return false;
    }
    return true;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Whether this processor runs the eight-lane passes below: chosen at run
// time, the build targets any x86-64.
static bool eightLanes() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

// The range of all values and whether any is the fill, eight at a time:
// without a fill (most files) that is the corners' range.
__attribute__((target("avx2"))) static CornerRange scanCornersWide(const int32_t* values, size_t count, int32_t fill) {
    CornerRange range;
    __m256i smallest = _mm256_set1_epi32(INT32_MAX), largest = _mm256_set1_epi32(INT32_MIN);
    __m256i filled = _mm256_setzero_si256();
    const __m256i fills = _mm256_set1_epi32(fill);
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + k));
        smallest = _mm256_min_epi32(smallest, v);
        largest = _mm256_max_epi32(largest, v);
        filled = _mm256_or_si256(filled, _mm256_cmpeq_epi32(v, fills));
    }
    alignas(32) int32_t low[8], high[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(low), smallest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(high), largest);
    range.filled = !_mm256_testz_si256(filled, filled);
    for (int lane = 0; lane < 8 && k > 0; ++lane) {
        range.smallest = std::min<int64_t>(range.smallest, low[lane]);
        range.largest = std::max<int64_t>(range.largest, high[lane]);
    }
    for (; k < count; ++k) {
        range.filled = range.filled || values[k] == fill;
        range.smallest = std::min<int64_t>(range.smallest, values[k]);
        range.largest = std::max<int64_t>(range.largest, values[k]);
    }
    return range;
}
#endif

CornerRange scanCorners(const std::vector<int32_t>& corners, bool hasFill, long long fill) {
#if defined(__GNUC__) && defined(__x86_64__)
    // A fill outside int32 matches no corner; with one among them, the range
    // must leave it out: the plain loop below.
    const bool fillFits = fill >= INT32_MIN && fill <= INT32_MAX;
    if (eightLanes() && (!hasFill || fillFits)) {
        const CornerRange range =
            scanCornersWide(corners.data(), corners.size(), hasFill ? static_cast<int32_t>(fill) : 0);
        if (!hasFill || !range.filled) return CornerRange{range.smallest, range.largest, false};
    }
#endif
    CornerRange range;
    for (const int32_t value : corners) {
        const bool absent = hasFill && value == fill;
        range.filled = range.filled || absent;
        if (absent) continue;
        range.smallest = std::min<int64_t>(range.smallest, value);
        range.largest = std::max<int64_t>(range.largest, value);
    }
    return range;
}

bool takeFaces(std::vector<int32_t>& corners, const CornerRange& range, int64_t faces, int64_t perFace,
               int64_t startIndex, bool hasFill, long long fill, bool startIndexGiven, MeshResult& mesh,
               std::string& error) {
    const int64_t nodes = meshNodeCount(mesh);
    const int64_t smallest = range.smallest, largest = range.largest;
    const bool filled = range.filled;
    // Without start_index the default is 0; indices running 1..N can only be 1-based.
    if (!startIndexGiven && smallest >= 1 && largest == nodes && nodes > 0) {
        startIndex = 1;
        emitMessage(MessageKind::Problem, "mesh result %s: no start_index, node indices run 1..%lld: read as 1-based\n",
                    mesh.path.c_str(), static_cast<long long>(nodes));
    }
    // Faces of one size with every corner a node (a mesh of triangles): no
    // corner needs a look of its own.
    if (!filled && perFace >= 3 && smallest - startIndex >= 0 && largest - startIndex < nodes) {
        if (startIndex != 0)
            for (int32_t& corner : corners) corner = static_cast<int32_t>(corner - startIndex);
        mesh.faceNodes.swap(corners);
        corners = std::vector<int32_t>();
        mesh.faceStart.clear();
        mesh.cornersPerFace = static_cast<int32_t>(perFace);
        return true;
    }
    mesh.cornersPerFace = 0;
    mesh.faceStart.assign(1, 0);
    mesh.faceStart.reserve(static_cast<size_t>(faces) + 1);
    mesh.faceNodes.clear();
    mesh.faceNodes.reserve(corners.size());
    int64_t small = 0;
    for (int64_t f = 0; f < faces; ++f) {
        for (int64_t k = 0; k < perFace; ++k) {
            const int value = corners[static_cast<size_t>(f * perFace + k)];
            if (hasFill && value == fill) continue;
            const int64_t node = value - startIndex;
            if (node < 0 || node >= nodes) {
                error = "face " + std::to_string(f) + " has node index " + std::to_string(value) + ", outside " +
                        std::to_string(startIndex) + ".." + std::to_string(nodes - 1 + startIndex) +
                        " (start_index " + std::to_string(startIndex) + ")";
                if (startIndex == 0 && smallest >= 1 && largest == nodes)
                    error += "; the indices run 1.." + std::to_string(nodes) + " as if 1-based";
                return false;
            }
            mesh.faceNodes.push_back(static_cast<int32_t>(node));
        }
        int64_t count = static_cast<int64_t>(mesh.faceNodes.size()) - mesh.faceStart.back();
        if (count < 3) {
            mesh.faceNodes.resize(static_cast<size_t>(mesh.faceStart.back()));
            ++small;
        }
        mesh.faceStart.push_back(static_cast<int64_t>(mesh.faceNodes.size()));
    }
    if (small > 0)
        emitMessage(MessageKind::Problem, "mesh result %s: %lld faces with fewer than 3 nodes, not drawn\n",
                    mesh.path.c_str(), static_cast<long long>(small));
    return true;
}

MeshQuantity netcdfQuantity(int ncid, int varid, MeshLocation location, bool timeVarying) {
    MeshQuantity quantity;
    quantity.name = ncVariableName(ncid, varid);
    quantity.variable[0] = quantity.name;
    quantity.location = location;
    quantity.timeVarying = timeVarying;
    ncNumber(ncid, varid, "scale_factor", quantity.scale);
    ncNumber(ncid, varid, "add_offset", quantity.offset);
    quantity.hasFill = ncNumber(ncid, varid, "_FillValue", quantity.fill) ||
                       ncNumber(ncid, varid, "missing_value", quantity.fill);
    double flag = 0;
    quantity.classes = ncNumber(ncid, varid, "flag_values", flag) || !ncText(ncid, varid, "flag_meanings").empty();
    return quantity;
}

bool readNetcdfDoubles(int ncid, int varid, std::vector<double>& values, std::string& error) {
    const std::vector<int> dims = ncDimensions(ncid, varid);
    if (dims.size() != 1) {
        error = "variable " + ncVariableName(ncid, varid) + " is not one-dimensional";
        return false;
    }
    const long long count = ncDimensionLength(ncid, dims[0]);
    if (!meshMemoryAllows(count * 8, "variable " + ncVariableName(ncid, varid), error)) return false;
    reserveHugePages(values, static_cast<size_t>(count));
    values.resize(static_cast<size_t>(count));
    const int status = count > 0 ? nc_get_var_double(ncid, varid, values.data()) : NC_NOERR;
    if (status != NC_NOERR) {
        error = "variable " + ncVariableName(ncid, varid) + ": " + ncError(status);
        return false;
    }
    return true;
}

bool readNetcdfTimes(int ncid, int timeVar, MeshResult& mesh, std::string& error) {
    std::vector<double> values;
    if (!readNetcdfDoubles(ncid, timeVar, values, error)) return false;
    TimeUnits units;
    const std::string text = ncText(ncid, timeVar, "units");
    if (!text.empty() && !parseTimeUnits(text, units)) units = TimeUnits{};
    // A step written without its time (the fill, or the library's default
    // fill beyond 1e36) has none: NaN, which labels show as such; so has a
    // time beyond any number of seconds (a damaged value).
    double fill = 0;
    const bool hasFill = ncNumber(ncid, timeVar, "_FillValue", fill) || ncNumber(ncid, timeVar, "missing_value", fill);
    for (double& t : values) {
        t = (hasFill && t == fill) || !(std::fabs(t) <= 1e36) ? std::numeric_limits<double>::quiet_NaN()
                                                               : t * units.secondsPerUnit;
        if (std::isinf(t)) t = std::numeric_limits<double>::quiet_NaN();
    }
    if (values.empty()) {
        // The library would refuse the first step in words of its own.
        error = "its time variable " + ncVariableName(ncid, timeVar) + " holds no step (a run that wrote none)";
        return false;
    }
    mesh.times = values;
    mesh.hasTimes = true;
    mesh.hasOrigin = units.hasOrigin;
    mesh.originSeconds = units.originSeconds;
    mesh.originText = units.originText;
    return true;
}

std::string vectorStem(const std::string& xName, const std::string& yName) {
    if (xName.size() != yName.size() || xName.size() < 2) return "";
    const size_t last = xName.size() - 1;
    if (xName.compare(0, last, yName, 0, last) != 0) return "";
    if (std::tolower(static_cast<unsigned char>(xName[last])) != 'x' ||
        std::tolower(static_cast<unsigned char>(yName[last])) != 'y')
        return "";
    std::string stem = xName.substr(0, last);
    while (!stem.empty() && stem.back() == '_') stem.pop_back();
    return stem;
}

// Whether any value may be the fill or the library's default fill (beyond
// 1e36; NaN is no-data already). A look that only reads costs about half the
// pass that writes (eight lanes at a time), and most steps of most files hold
// neither. Without eight lanes the pass itself decides.
#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) static bool anyFillWide(const float* values, size_t count, float fill) {
    const __m256 fills = _mm256_set1_ps(fill), limit = _mm256_set1_ps(1e36f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    size_t k = 0;
    // Eight vectors between looks at the mask; the ordered compare is false for NaN.
    for (; k + 64 <= count; k += 64) {
        __m256 found = _mm256_setzero_ps();
        for (size_t j = 0; j < 64; j += 8) {
            const __m256 v = _mm256_loadu_ps(values + k + j);
            found = _mm256_or_ps(found, _mm256_or_ps(_mm256_cmp_ps(v, fills, _CMP_EQ_OQ),
                                                     _mm256_cmp_ps(_mm256_and_ps(v, magnitude), limit, _CMP_GT_OQ)));
        }
        if (_mm256_movemask_ps(found) != 0) return true;
    }
    for (; k < count; ++k)
        if (values[k] == fill || std::fabs(values[k]) > 1e36f) return true;
    return false;
}
#endif

static bool mayHoldFill(const float* values, size_t count, float fill) {
#if defined(__GNUC__) && defined(__x86_64__)
    if (eightLanes()) return anyFillWide(values, count, fill);
#endif
    (void)values;
    (void)count;
    (void)fill;
    return true;
}

// Values as stored to the values they stand for: fill and the library's
// default fill (beyond 1e36) to NaN, then scale and offset. Four at a time:
// this pass runs over every value of every step read.
static void takeValues(const MeshQuantity& quantity, float* values, size_t count) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float fill = quantity.hasFill ? static_cast<float>(quantity.fill) : nan;
    const bool scaled = quantity.scale != 1 || quantity.offset != 0;
    if (!scaled && !mayHoldFill(values, count, fill)) return;
    const float scale = static_cast<float>(quantity.scale), offset = static_cast<float>(quantity.offset);
    size_t k = 0;
#if defined(__SSE2__)
    const __m128 fills = _mm_set1_ps(fill), limit = _mm_set1_ps(1e36f), nans = _mm_set1_ps(nan);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 scales = _mm_set1_ps(scale), offsets = _mm_set1_ps(offset);
    for (; k + 4 <= count; k += 4) {
        __m128 v = _mm_loadu_ps(values + k);
        // cmpnle is true for NaN too, which stays NaN.
        const __m128 none = _mm_or_ps(_mm_cmpeq_ps(v, fills), _mm_cmpnle_ps(_mm_and_ps(v, magnitude), limit));
        if (scaled) v = _mm_add_ps(_mm_mul_ps(v, scales), offsets);
        _mm_storeu_ps(values + k, _mm_or_ps(_mm_andnot_ps(none, v), _mm_and_ps(none, nans)));
    }
#endif
    for (; k < count; ++k) {
        const float raw = values[k];
        const bool none = raw == fill || !(std::fabs(raw) <= 1e36f);
        values[k] = none ? nan : scaled ? raw * scale + offset : raw;
    }
}

static bool readComponent(const MeshResult& mesh, const MeshQuantity& quantity, const std::string& variable,
                          int step, float* values, size_t count, std::string& error) {
    const int ncid = *mesh.netcdf;
    const int varid = ncVariable(ncid, variable);
    if (varid < 0) {
        error = "variable " + variable + " is gone";
        return false;
    }
    int unlimited = -1;
    if (quantity.timeVarying && step >= mesh.recordsInFile && mesh.recordsInFile >= 0 &&
        nc_inq_unlimdim(ncid, &unlimited) == NC_NOERR && !ncDimensions(ncid, varid).empty() &&
        ncDimensions(ncid, varid)[0] == unlimited) {
        // The library would read the missing part as zeros.
        error = "step " + std::to_string(step + 1) + " lies past the end of the file, which is cut short after step " +
                std::to_string(mesh.recordsInFile);
        return false;
    }
    size_t start[2] = {static_cast<size_t>(step), 0}, counts[2] = {1, count};
    const int status = quantity.timeVarying ? nc_get_vara_float(ncid, varid, start, counts, values)
                                            : nc_get_vara_float(ncid, varid, start + 1, counts + 1, values);
    if (status != NC_NOERR) {
        error = "variable " + variable + " step " + std::to_string(step) + ": " + ncError(status);
        return false;
    }
    takeValues(quantity, values, count);
    return true;
}

bool readNetcdfStep(const MeshResult& mesh, const MeshQuantity& quantity, int step, std::vector<float>& values,
                    std::string& error) {
    const size_t count = static_cast<size_t>(meshLocationCount(mesh, quantity.location));
    std::lock_guard<std::recursive_mutex> netcdf(netcdfLock());
    if (!quantity.vector) {
        reserveHugePages(values, count);
        values.resize(count);
        return readComponent(mesh, quantity, quantity.variable[0], step, values.data(), count, error);
    }
    std::vector<float> y(count);
    values.resize(2 * count);
    if (!readComponent(mesh, quantity, quantity.variable[0], step, values.data(), count, error) ||
        !readComponent(mesh, quantity, quantity.variable[1], step, y.data(), count, error))
        return false;
    for (size_t k = count; k-- > 0;) {
        values[2 * k] = values[k];
        values[2 * k + 1] = y[k];
    }
    return true;
}

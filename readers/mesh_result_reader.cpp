/*
 * Opens a mesh result by what its bytes hold (a NetCDF file with a UGRID topology or the SWW
 * variables, or 2DM text) and reads single steps of its quantities. openMeshResult resets the
 * record and calls openByContent, which hands off to the format's opener, then drops faces on
 * unplaced nodes, adds derived quantities and precomputes the face bed. readMeshStep checks
 * indices and memory, then readStep reads file values or builds bed, depth, stage or speed from
 * them, and MeshStepReads lets raw values of one step be reused.
 */
#include "readers/mesh_result_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include <netcdf.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/parallel_loop.h"
#include "model/file_checks.h"
#include "model/huge_pages.h"
#include "model/messages.h"
#include "readers/mesh_result_parts.h"
#include "readers/netcdf_extent.h"
#include "readers/netcdf_file.h"

namespace {

// True when any variable carries cf_role "mesh_topology", the UGRID marker; if the count query
// fails, variables stays 0 and the answer is false.
bool hasTopology(int ncid) {
    int variables = 0;
    nc_inq_nvars(ncid, &variables);
    for (int v = 0; v < variables; ++v)
        if (ncText(ncid, v, "cf_role") == "mesh_topology") return true;
    return false;
}

bool isSww(int ncid) {
    for (const char* name : {"x", "y", "volumes", "stage"})
        if (ncVariable(ncid, name) < 0) return false;
    return true;
}

// Reads at most 63 bytes and keeps the last one zero, skips leading whitespace and compares
// case-insensitively, so "  mesh2d" matches; whitespace filling those bytes, or a file shorter
// than the word, does not.
bool startsWithMesh2d(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char start[64] = {};
    const size_t read = std::fread(start, 1, sizeof start - 1, file);
    std::fclose(file);
    size_t at = 0;
    while (at < read && std::isspace(static_cast<unsigned char>(start[at]))) ++at;
    const char* word = "MESH2D";
    for (size_t k = 0; word[k]; ++k, ++at)
        if (at >= read || std::toupper(static_cast<unsigned char>(start[at])) != word[k]) return false;
    return true;
}

// A file the library refuses that starts as NetCDF does (classic "CDF" and
// a version byte, or the HDF5 signature): damaged rather than of another kind.
bool startsAsNetcdf(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char start[8] = {};
    const size_t read = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    const bool classic = read >= 4 && start[0] == 'C' && start[1] == 'D' && start[2] == 'F' &&
                         (start[3] == 1 || start[3] == 2 || start[3] == 5);
    const unsigned char hdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    return classic || (read == 8 && std::equal(start, start + 8, hdf5));
}

// Faces that use a node without a position (NaN, infinite) are not drawn,
// with a line; false (error set) when no face is left to draw.
bool takeNodesWithoutPlace(MeshResult& mesh, std::string& error) {
    // A mesh without faces is refused before any node is looked at.
    const int64_t nodes = meshNodeCount(mesh), faces = meshFaceCount(mesh);
    if (faces == 0) {
        error = "the mesh has no faces: nothing to draw";
        return false;
    }
    std::vector<char> lost(static_cast<size_t>(nodes), 0);
    int64_t lostNodes = 0;
    for (int64_t n = 0; n < nodes; ++n)
        if (!std::isfinite(mesh.nodeX[n]) || !std::isfinite(mesh.nodeY[n])) lost[n] = 1, ++lostNodes;
    // Every node is placed: the face layout, compact or not, is left as it is.
    if (lostNodes == 0) return true;
    // Faces as lists of their own (faceStart), those that use such a node empty.
    std::vector<int64_t> starts{0};
    std::vector<int32_t> corners;
    int64_t lostFaces = 0;
    for (int64_t f = 0; f < faces; ++f) {
        const int64_t first = meshFaceStart(mesh, f), end = meshFaceStart(mesh, f + 1);
        bool placed = true;
        for (int64_t k = first; k < end; ++k) placed = placed && !lost[mesh.faceNodes[k]];
        if (placed) corners.insert(corners.end(), mesh.faceNodes.begin() + first, mesh.faceNodes.begin() + end);
        else ++lostFaces;
        // A dropped face still gets an entry, equal to the previous one, so the face count and
        // numbering stay as before.
        starts.push_back(static_cast<int64_t>(corners.size()));
    }
    mesh.faceNodes.swap(corners);
    mesh.faceStart.swap(starts);
    // The result always uses the per-face-start layout, even when all faces were one size.
    mesh.cornersPerFace = 0;
    if (lostFaces == faces) {
        error = "no face has every node placed (" + std::to_string(lostNodes) + " of " + std::to_string(nodes) +
                " nodes have no finite x and y): nothing to draw";
        return false;
    }
    emitMessage(MessageKind::Problem,
                "mesh result %s: %lld nodes have no finite x and y: the %lld faces that use them are not drawn\n",
                mesh.path.c_str(), static_cast<long long>(lostNodes), static_cast<long long>(lostFaces));
    return true;
}

// An empty bed, or one that is all NaN, counts as no bed; elevation, and depth or stage derived
// through the bed, are then not offered.
bool anyBed(const MeshResult& mesh) {
    return std::any_of(mesh.bed.begin(), mesh.bed.end(), [](float z) { return !std::isnan(z); });
}

void addQuantity(MeshResult& mesh, MeshQuantity quantity) { mesh.quantities.push_back(std::move(quantity)); }

// The file's own quantity under a derived name (a UGRID waterdepth as depth).
void addAlias(MeshResult& mesh, int source, const char* name) {
    // The copy keeps derivation, location and variable names, so sameFileValues treats alias and
    // source as one, and a read of either can reuse the other's held step.
    MeshQuantity alias = mesh.quantities[source];
    alias.name = name;
    addQuantity(mesh, alias);
}

// The quantity takes its place kind from the source and reads source index from. It varies in time
// when the source does or, with bedToo, when the bed varies. Example: a fixed stage over a moving
// bed gives a time-varying depth.
MeshQuantity derived(const char* name, MeshDerivation derivation, const MeshQuantity& source, int from,
                     bool bedToo, const MeshResult& mesh) {
    MeshQuantity quantity;
    quantity.name = name;
    quantity.derivation = derivation;
    quantity.location = source.location;
    quantity.timeVarying = source.timeVarying || (bedToo && mesh.bedVaries);
    quantity.from[0] = from;
    return quantity;
}

// Each name is added only when the file has none under it. Depth and stage are settled before
// speed because the momentum case looks up "depth", which may be the alias or the derived quantity
// just added.
void addDerivedQuantities(MeshResult& mesh, const MeshRoles& roles) {
    const bool bed = anyBed(mesh);
    if (findMeshQuantity(mesh, "elevation") < 0 && bed) {
        MeshQuantity elevation;
        elevation.name = "elevation";
        elevation.derivation = MeshDerivation::Bed;
        addQuantity(mesh, elevation);
    }
    // The file's own depth is preferred; deriving depth from stage needs some bed value.
    if (findMeshQuantity(mesh, "depth") < 0) {
        if (roles.depth >= 0) addAlias(mesh, roles.depth, "depth");
        else if (roles.stage >= 0 && bed)
            addQuantity(mesh, derived("depth", MeshDerivation::DepthFromStage, mesh.quantities[roles.stage],
                                      roles.stage, true, mesh));
    }
    if (findMeshQuantity(mesh, "stage") < 0) {
        if (roles.stage >= 0) addAlias(mesh, roles.stage, "stage");
        else if (roles.depth >= 0 && bed)
            addQuantity(mesh, derived("stage", MeshDerivation::StageFromDepth, mesh.quantities[roles.depth],
                                      roles.depth, true, mesh));
    }
    if (findMeshQuantity(mesh, "speed") < 0) {
        const int depth = findMeshQuantity(mesh, "depth");
        if (roles.speed >= 0) addAlias(mesh, roles.speed, "speed");
        else if (roles.velocity >= 0)
            addQuantity(mesh, derived("speed", MeshDerivation::SpeedFromVector, mesh.quantities[roles.velocity],
                                      roles.velocity, false, mesh));
        else if (roles.momentum >= 0 && depth >= 0) {
            // Momentum over depth: from[1] holds the depth's index, and the speed varies in time
            // when either source does.
            MeshQuantity speed = derived("speed", MeshDerivation::SpeedFromMomentum,
                                         mesh.quantities[roles.momentum], roles.momentum, false, mesh);
            speed.timeVarying = speed.timeVarying || mesh.quantities[depth].timeVarying;
            speed.from[1] = depth;
            addQuantity(mesh, speed);
        }
    }
}

// Face data derived from a fixed bed take its face means at every step: once at open.
bool faceBedNeeded(const MeshResult& mesh) {
    // A moving bed is read per step anyway, so no fixed face bed is kept.
    if (mesh.bedVaries) return false;
    for (const MeshQuantity& quantity : mesh.quantities) {
        const bool fromBed = quantity.derivation == MeshDerivation::DepthFromStage ||
                             quantity.derivation == MeshDerivation::StageFromDepth;
        if (fromBed && quantity.location == MeshLocation::Face) return true;
    }
    return false;
}

bool openByContent(const std::string& path, MeshResult& mesh, const MeshOpenBeside& beside, std::string& error) {
    int ncid = -1;
    MeshRoles roles;
    // The library is called only under this recursive lock, which stays held through the NetCDF
    // openers.
    std::unique_lock<std::recursive_mutex> netcdf(netcdfLock());
    const int status = nc_open(path.c_str(), NC_NOWRITE, &ncid);
    if (status == NC_NOERR) {
        // The id lives in a shared_ptr whose deleter closes the file under the lock when the last
        // copy goes. Copies of the record share one open file, and resetting the record on failure
        // closes it.
        mesh.netcdf = std::shared_ptr<const int>(new int(ncid), [](const int* id) {
            std::lock_guard<std::recursive_mutex> closing(netcdfLock());
            nc_close(*id);
            delete id;
        });
        const NetcdfExtent extent = netcdfExtent(ncid, path);
        // The file ends before its header and fixed-size variables, so it is refused as damaged
        // before any variable is read.
        if (extent.known && extent.fileBytes < extent.fixedEnd) {
            error = "a damaged NetCDF file: it ends after " + std::to_string(extent.fileBytes) +
                    " bytes, where its header and fixed-size data need " + std::to_string(extent.fixedEnd);
            return false;
        }
        // Fewer whole records than the header declares: recordsInFile is set, and later step reads
        // past it are refused rather than read.
        if (netcdfRecordsInFile(extent) < extent.records) {
            mesh.recordsInFile = netcdfRecordsInFile(extent);
            emitMessage(MessageKind::Problem, "mesh result %s: the file is cut short after step %lld of %lld\n",
                        path.c_str(), static_cast<long long>(mesh.recordsInFile),
                        static_cast<long long>(extent.records));
        }
        // UGRID is tried first, so a file that also holds the SWW variables is read as UGRID.
        if (hasTopology(ncid)) {
            mesh.format = MeshResultFormat::Ugrid;
            if (!openUgrid(ncid, mesh, roles, error)) return false;
        } else if (isSww(ncid)) {
            mesh.format = MeshResultFormat::Sww;
            if (!openSww(ncid, mesh, roles, error)) return false;
        } else {
            error = "a NetCDF file with neither a UGRID mesh topology nor x, y, volumes and stage";
            return false;
        }
    } else if (startsAsNetcdf(path)) {
        // A header declaring sizes past the file, or a file cut within its header.
        error = "a damaged NetCDF file: its header cannot be read (sizes past the file's end, or cut short)";
        return false;
    } else if (startsWithMesh2d(path)) {
        netcdf.unlock();
        mesh.format = MeshResultFormat::Dat;
        if (!open2dm(path, mesh, roles, error)) return false;
    } else {
        error = "neither NetCDF nor a 2DM mesh (text starting MESH2D)";
        return false;
    }
    // Runs for every format once its opener has filled the nodes and faces.
    if (!takeNodesWithoutPlace(mesh, error)) return false;
    addDerivedQuantities(mesh, roles);
    // The face bed and the triangles (members beside() does not look at) are
    // taken on a second thread while this one reads what beside() asks for.
    std::vector<float> faceBed;
    const bool needed = faceBedNeeded(mesh);
    auto pass = [&faceBed, &mesh, needed] {
        if (needed) faceBed = meshFaceMeans(mesh, mesh.bed);
        splitMeshFaces(mesh);
    };
    if (beside) {
        // Job 0 runs beside and job 1 runs the pass. faceBed stays local until both return, so
        // beside never sees mesh.faceBed change under it.
        runParallel(2, [&](int job) { job == 0 ? beside(mesh) : pass(); });
    } else {
        pass();
    }
    mesh.faceBed = std::move(faceBed);
    return true;
}

// Two quantities with the same values in the file (an alias and its source).
// One DAT file holds several datasets: their steps start at other offsets.
bool sameFileValues(const MeshQuantity& a, const MeshQuantity& b) {
    // Derived quantities never match; raw ones match only when every field that selects their
    // values in the file is equal.
    return a.derivation == MeshDerivation::None && b.derivation == MeshDerivation::None &&
           a.location == b.location && a.vector == b.vector && a.variable[0] == b.variable[0] &&
           a.variable[1] == b.variable[1] && a.datPath == b.datPath && a.timeVarying == b.timeVarying &&
           a.stepOffsets == b.stepOffsets;
}

const std::vector<float>* heldValues(const MeshStepReads* reads, const MeshQuantity& quantity, int step) {
    // Held values count only for the same step; the pointer is the caller's vector, not a copy.
    if (!reads || reads->step != step) return nullptr;
    for (const auto& held : reads->held)
        if (sameFileValues(*held.first, quantity)) return held.second;
    return nullptr;
}

bool bedAt(const MeshResult& mesh, MeshLocation location, int step, std::vector<float>& own,
           const std::vector<float>*& bed, std::string& error);

bool readStep(const MeshResult& mesh, int index, int step, std::vector<float>& values, const MeshStepReads* reads,
              std::string& error) {
    const MeshQuantity& quantity = mesh.quantities[index];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> other;
    switch (quantity.derivation) {
    case MeshDerivation::None:
        // A raw quantity already read for this step is copied rather than read again.
        if (const std::vector<float>* held = heldValues(reads, quantity, step)) {
            values = *held;
            return true;
        }
        return mesh.format == MeshResultFormat::Dat ? readDatStep(mesh, quantity, step, values, error)
                                                    : readNetcdfStep(mesh, quantity, step, values, error);
    case MeshDerivation::Bed: {
        const std::vector<float>* bed = nullptr;
        // With a moving bed, bedAt reads straight into values and points bed at it, so the copy is
        // skipped.
        if (!bedAt(mesh, quantity.location, step, values, bed, error)) return false;
        if (bed != &values) values = *bed;
        return true;
    }
    case MeshDerivation::DepthFromStage:
    case MeshDerivation::StageFromDepth: {
        // One pass from the source and the bed: the stage shown is not read again for its depth.
        const std::vector<float>* from = heldValues(reads, mesh.quantities[quantity.from[0]], step);
        if (!from) {
            // Read with no reads record: other is a local, and a held pointer to it would outlive
            // it.
            if (!readStep(mesh, quantity.from[0], step, other, nullptr, error)) return false;
            from = &other;
        }
        std::vector<float> ownBed;
        const std::vector<float>* bed = nullptr;
        if (!bedAt(mesh, quantity.location, step, ownBed, bed, error)) return false;
        // The held source may be the caller's output vector itself; it is copied first so that
        // writing values does not overwrite the source.
        if (from == &values) {
            other = values;
            from = &other;
        }
        const size_t count = std::min(from->size(), bed->size());
        reserveHugePages(values, count);
        values.resize(count);
        const float* source = from->data();
        const float* floor = bed->data();
        if (quantity.derivation == MeshDerivation::DepthFromStage) {
            // A NaN stage or bed gives a NaN difference, which max() keeps
            // (its second operand when either is NaN): no depth.
            size_t k = 0;
#if defined(__SSE2__)
            const __m128 zero = _mm_setzero_ps();
            for (; k + 4 <= count; k += 4)
                _mm_storeu_ps(values.data() + k,
                              _mm_max_ps(zero, _mm_sub_ps(_mm_loadu_ps(source + k), _mm_loadu_ps(floor + k))));
#endif
            for (; k < count; ++k) {
                // Example: a stage of 3.2 over a bed of 3.5 gives -0.3, stored as 0.
                const float depth = source[k] - floor[k];
                values[k] = std::isnan(depth) ? nan : std::max(depth, 0.0f);
            }
        } else {
            // Stage is depth plus bed; a NaN on either side stays NaN.
            for (size_t k = 0; k < count; ++k) values[k] = source[k] + floor[k];
        }
        return true;
    }
    case MeshDerivation::SpeedFromVector:
    case MeshDerivation::SpeedFromMomentum: {
        // Vector values come as x, y pairs, so there are half as many speeds; x 3 and y 4 give 5.
        if (!readStep(mesh, quantity.from[0], step, other, reads, error)) return false;
        values.resize(other.size() / 2);
        for (size_t k = 0; k < values.size(); ++k) values[k] = std::hypot(other[2 * k], other[2 * k + 1]);
        if (quantity.derivation == MeshDerivation::SpeedFromVector) return true;
        // Momentum is depth times velocity, so dividing by depth gives speed. A depth at or below
        // kMeshMinimumDepth gives 0 rather than a huge quotient, and a NaN depth gives NaN.
        if (!readStep(mesh, quantity.from[1], step, other, reads, error)) return false;
        for (size_t k = 0; k < values.size(); ++k) {
            if (std::isnan(other[k])) values[k] = nan;
            else values[k] = other[k] > kMeshMinimumDepth ? values[k] / other[k] : 0.0f;
        }
        return true;
    }
    }
    return false;
}

// The bed at the step, per node or face: the record's own when fixed
// (nothing copied), else read into own.
bool bedAt(const MeshResult& mesh, MeshLocation location, int step, std::vector<float>& own,
           const std::vector<float>*& bed, std::string& error) {
    // A moving bed is read every step; for face data its node values become face means.
    if (mesh.bedVaries && mesh.bedQuantity >= 0) {
        if (!readStep(mesh, mesh.bedQuantity, step, own, nullptr, error)) return false;
        if (location == MeshLocation::Face) own = meshFaceMeans(mesh, own);
        bed = &own;
        return true;
    }
    if (location == MeshLocation::Node) {
        bed = &mesh.bed;
    } else if (mesh.faceBed.size() == static_cast<size_t>(meshFaceCount(mesh))) {
        bed = &mesh.faceBed;
    } else {
        own = meshFaceMeans(mesh, mesh.bed);
        bed = &own;
    }
    return true;
}

// Errors quote names and attribute texts of the file, which may hold line
// breaks: the message stays one line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

bool openMeshResult(const std::string& path, MeshResult& mesh) { return openMeshResult(path, mesh, nullptr); }

bool openMeshResult(const std::string& path, MeshResult& mesh, const MeshOpenBeside& beside) {
    // Reset first so that nothing from an earlier open survives into this one.
    mesh = MeshResult{};
    mesh.path = path;
    if (refuseSpecialFile(path)) return false;
    std::string error;
    if (!fileExists(path)) error = "no readable file";
    else if (openByContent(path, mesh, beside, error)) return true;
    emitMessage(MessageKind::Problem, "mesh result %s: %s\n", path.c_str(), oneLine(error).c_str());
    // On failure the record is emptied again but keeps its path; dropping the NetCDF handle closes
    // the file.
    mesh = MeshResult{};
    mesh.path = path;
    return false;
}

bool readMeshStep(const MeshResult& mesh, int quantity, int step, std::vector<float>& values, MeshStepReads* reads) {
    std::string error;
    if (quantity < 0 || quantity >= static_cast<int>(mesh.quantities.size()))
        error = "no quantity " + std::to_string(quantity);
    else if (step < 0 || step >= static_cast<int>(mesh.times.size()))
        error = "no step " + std::to_string(step) + " of " + std::to_string(mesh.times.size());
    else {
        const MeshQuantity& q = mesh.quantities[quantity];
        const int64_t count = meshLocationCount(mesh, q.location) * (q.vector ? 2 : 1);
        // Stepping reads into the vector it read before: no new memory, no look at the machine's.
        const bool grows = q.derivation != MeshDerivation::None || values.capacity() < static_cast<size_t>(count);
        if ((!grows || meshMemoryAllows(count * 12, "a step of " + q.name, error)) &&
            readStep(mesh, quantity, step, values, reads, error)) {
            // Only raw reads are held, keyed to one step, and a new step clears the list. The
            // stored pointer is to values itself, so that vector must stay alive and unchanged
            // while reads is used.
            if (reads && q.derivation == MeshDerivation::None) {
                if (reads->step != step) reads->held.clear();
                reads->step = step;
                reads->held.emplace_back(&q, &values);
            }
            return true;
        }
    }
    // Every failure, including an out-of-range index, prints one line naming the file.
    emitMessage(MessageKind::Problem, "mesh result %s: %s\n", mesh.path.c_str(), oneLine(error).c_str());
    return false;
}

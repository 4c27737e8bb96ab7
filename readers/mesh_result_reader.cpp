#include "readers/mesh_result_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include <netcdf.h>

#include "model/file_checks.h"
#include "model/messages.h"
#include "readers/mesh_result_parts.h"
#include "readers/netcdf_file.h"

namespace {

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

bool anyBed(const MeshResult& mesh) {
    return std::any_of(mesh.bed.begin(), mesh.bed.end(), [](float z) { return !std::isnan(z); });
}

void addQuantity(MeshResult& mesh, MeshQuantity quantity) { mesh.quantities.push_back(std::move(quantity)); }

// The file's own quantity under a derived name (a UGRID waterdepth as depth).
void addAlias(MeshResult& mesh, int source, const char* name) {
    MeshQuantity alias = mesh.quantities[source];
    alias.name = name;
    addQuantity(mesh, alias);
}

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

void addDerivedQuantities(MeshResult& mesh, const MeshRoles& roles) {
    const bool bed = anyBed(mesh);
    if (findMeshQuantity(mesh, "elevation") < 0 && bed) {
        MeshQuantity elevation;
        elevation.name = "elevation";
        elevation.derivation = MeshDerivation::Bed;
        addQuantity(mesh, elevation);
    }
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
            MeshQuantity speed = derived("speed", MeshDerivation::SpeedFromMomentum,
                                         mesh.quantities[roles.momentum], roles.momentum, false, mesh);
            speed.timeVarying = speed.timeVarying || mesh.quantities[depth].timeVarying;
            speed.from[1] = depth;
            addQuantity(mesh, speed);
        }
    }
}

bool openByContent(const std::string& path, MeshResult& mesh, std::string& error) {
    int ncid = -1;
    MeshRoles roles;
    const int status = nc_open(path.c_str(), NC_NOWRITE, &ncid);
    if (status == NC_NOERR) {
        mesh.netcdf = std::shared_ptr<const int>(new int(ncid), [](const int* id) {
            nc_close(*id);
            delete id;
        });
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
    } else if (startsWithMesh2d(path)) {
        mesh.format = MeshResultFormat::Dat;
        if (!open2dm(path, mesh, roles, error)) return false;
    } else {
        error = "neither NetCDF nor a 2DM mesh (text starting MESH2D)";
        return false;
    }
    addDerivedQuantities(mesh, roles);
    splitMeshFaces(mesh);
    return true;
}

bool bedAt(const MeshResult& mesh, MeshLocation location, int step, std::vector<float>& bed, std::string& error);

bool readStep(const MeshResult& mesh, int index, int step, std::vector<float>& values, std::string& error) {
    const MeshQuantity& quantity = mesh.quantities[index];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> other;
    switch (quantity.derivation) {
    case MeshDerivation::None:
        return mesh.format == MeshResultFormat::Dat ? readDatStep(mesh, quantity, step, values, error)
                                                    : readNetcdfStep(mesh, quantity, step, values, error);
    case MeshDerivation::Bed:
        return bedAt(mesh, quantity.location, step, values, error);
    case MeshDerivation::DepthFromStage:
    case MeshDerivation::StageFromDepth: {
        if (!readStep(mesh, quantity.from[0], step, values, error) ||
            !bedAt(mesh, quantity.location, step, other, error))
            return false;
        const bool depth = quantity.derivation == MeshDerivation::DepthFromStage;
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = depth ? std::max(values[k] - other[k], 0.0f) : values[k] + other[k];
        // max() would turn a NaN stage into 0.
        if (depth)
            for (size_t k = 0; k < values.size(); ++k)
                if (std::isnan(other[k])) values[k] = nan;
        return true;
    }
    case MeshDerivation::SpeedFromVector:
    case MeshDerivation::SpeedFromMomentum: {
        if (!readStep(mesh, quantity.from[0], step, other, error)) return false;
        values.resize(other.size() / 2);
        for (size_t k = 0; k < values.size(); ++k) values[k] = std::hypot(other[2 * k], other[2 * k + 1]);
        if (quantity.derivation == MeshDerivation::SpeedFromVector) return true;
        if (!readStep(mesh, quantity.from[1], step, other, error)) return false;
        for (size_t k = 0; k < values.size(); ++k) {
            if (std::isnan(other[k])) values[k] = nan;
            else values[k] = other[k] > kMeshMinimumDepth ? values[k] / other[k] : 0.0f;
        }
        return true;
    }
    }
    return false;
}

bool bedAt(const MeshResult& mesh, MeshLocation location, int step, std::vector<float>& bed, std::string& error) {
    if (mesh.bedVaries && mesh.bedQuantity >= 0) {
        if (!readStep(mesh, mesh.bedQuantity, step, bed, error)) return false;
    } else {
        bed = mesh.bed;
    }
    if (location == MeshLocation::Face) bed = meshFaceMeans(mesh, bed);
    return true;
}

}  // namespace

bool openMeshResult(const std::string& path, MeshResult& mesh) {
    mesh = MeshResult{};
    mesh.path = path;
    if (refuseSpecialFile(path)) return false;
    std::string error;
    if (!fileExists(path)) error = "no readable file";
    else if (openByContent(path, mesh, error)) return true;
    emitMessage(MessageKind::Problem, "mesh result %s: %s\n", path.c_str(), error.c_str());
    mesh = MeshResult{};
    mesh.path = path;
    return false;
}

bool readMeshStep(const MeshResult& mesh, int quantity, int step, std::vector<float>& values) {
    std::string error;
    if (quantity < 0 || quantity >= static_cast<int>(mesh.quantities.size()))
        error = "no quantity " + std::to_string(quantity);
    else if (step < 0 || step >= static_cast<int>(mesh.times.size()))
        error = "no step " + std::to_string(step) + " of " + std::to_string(mesh.times.size());
    else {
        const MeshQuantity& q = mesh.quantities[quantity];
        const int64_t count = meshLocationCount(mesh, q.location) * (q.vector ? 2 : 1);
        if (meshMemoryAllows(count * 12, "a step of " + q.name, error) && readStep(mesh, quantity, step, values, error))
            return true;
    }
    emitMessage(MessageKind::Problem, "mesh result %s: %s\n", mesh.path.c_str(), error.c_str());
    return false;
}

// SWW NetCDF: x, y relative to the xllcorner and yllcorner attributes,
// volumes (three 0-based corners each), elevation (z in older files; fixed or over time),
// stage and momenta over time, time in seconds from the starttime attribute.
#include <limits>

#include <netcdf.h>

#include "model/huge_pages.h"
#include "readers/mesh_result_parts.h"
#include "readers/netcdf_file.h"
#include "readers/time_units.h"

// Reads the node coordinates, the triangles, the times and every per-node variable as quantities.
// It then adds a momentum and a velocity vector from their component pairs and fills mesh.bed from
// elevation (or z). On any failure it returns false with error set, and mesh may then be partly
// filled.
bool openSww(int ncid, MeshResult& mesh, MeshRoles& roles, std::string& error) {
    const int x = ncVariable(ncid, "x"), y = ncVariable(ncid, "y"), volumes = ncVariable(ncid, "volumes");
    if (!readNetcdfDoubles(ncid, x, mesh.nodeX, error) || !readNetcdfDoubles(ncid, y, mesh.nodeY, error)) return false;
    if (mesh.nodeX.size() != mesh.nodeY.size()) {
        error = "x and y of unequal length";
        return false;
    }
    // Both offsets start at 0 and the return of ncNumber is not checked, so a file without these
    // attributes keeps its coordinates as stored.
    double xll = 0, yll = 0;
    ncNumber(ncid, NC_GLOBAL, "xllcorner", xll);
    ncNumber(ncid, NC_GLOBAL, "yllcorner", yll);
    for (double& value : mesh.nodeX) value += xll;
    for (double& value : mesh.nodeY) value += yll;
    // The node dimension is taken from x; it is what picks out the per-node variables in the loop
    // below.
    const int nodeDim = ncDimensions(ncid, x)[0];

    const std::vector<int> dims = ncDimensions(ncid, volumes);
    if (dims.size() != 2 || ncDimensionLength(ncid, dims[1]) != 3) {
        error = "volumes is no list of three corners per triangle";
        return false;
    }
    const long long faces = ncDimensionLength(ncid, dims[0]);
    // An estimate of the bytes the corners and faces need: 12 per corner and 40 per face. For
    // 1,000,000 triangles that is 36,000,000 + 40,000,000 = 76,000,000 bytes.
    if (!meshMemoryAllows(faces * 3 * 12 + faces * 40, "volumes", error)) return false;
    std::vector<int32_t> corners;
    reserveHugePages(corners, static_cast<size_t>(faces * 3));
    corners.resize(static_cast<size_t>(faces * 3));
    // A mesh with no faces skips the read, since its empty vector has no storage to read into.
    const int status = corners.empty() ? NC_NOERR : nc_get_var_int(ncid, volumes, corners.data());
    if (status != NC_NOERR) {
        error = "volumes: " + ncError(status);
        return false;
    }
    if (!takeFaces(corners, scanCorners(corners, false, 0), faces, 3, 0, false, 0, true, mesh, error)) return false;

    const int time = ncVariable(ncid, "time");
    // With no time variable, timeDim stays -1, so no variable counts as varying and only fixed
    // per-node variables are taken.
    int timeDim = -1;
    if (time >= 0) {
        if (!readNetcdfTimes(ncid, time, mesh, error)) return false;
        timeDim = ncDimensions(ncid, time)[0];
        // The times count from the simulation's start; 0 is no date.
        double start = 0;
        if (ncNumber(ncid, NC_GLOBAL, "starttime", start) && start != 0) {
            mesh.hasOrigin = true;
            mesh.originSeconds = start;
            mesh.originText = formatUtc(start);
        }
    }

    int variables = 0;
    nc_inq_nvars(ncid, &variables);
    for (int v = 0; v < variables; ++v) {
        if (v == x || v == y || v == time) continue;
        const std::vector<int> d = ncDimensions(ncid, v);
        // Only [node] and [time, node] shapes are taken; volumes ([faces, 3]) and anything else
        // are skipped.
        const bool fixed = d.size() == 1 && d[0] == nodeDim;
        const bool varying = d.size() == 2 && d[0] == timeDim && d[1] == nodeDim;
        if (!fixed && !varying) continue;
        mesh.quantities.push_back(netcdfQuantity(ncid, v, MeshLocation::Node, varying));
    }
    roles.stage = findMeshQuantity(mesh, "stage");
    const int xm = findMeshQuantity(mesh, "xmomentum"), ym = findMeshQuantity(mesh, "ymomentum");
    const int xv = findMeshQuantity(mesh, "xvelocity"), yv = findMeshQuantity(mesh, "yvelocity");
    auto addVector = [&](int a, int b, const char* name) {
        // Both components must be present and share their timing. The vector is a copy of the
        // first component, renamed, with the second component's name in variable[1].
        if (a < 0 || b < 0 || mesh.quantities[a].timeVarying != mesh.quantities[b].timeVarying) return -1;
        MeshQuantity vector = mesh.quantities[a];
        vector.name = name;
        vector.vector = true;
        vector.variable[1] = mesh.quantities[b].name;
        mesh.quantities.push_back(vector);
        return static_cast<int>(mesh.quantities.size()) - 1;
    };
    roles.momentum = addVector(xm, ym, "momentum");
    roles.velocity = addVector(xv, yv, "velocity");

    // Every node starts with a NaN bed, so a file without elevation leaves the bed all NaN.
    mesh.bed.assign(mesh.nodeX.size(), std::numeric_limits<float>::quiet_NaN());
    // Older versions of the format name the bed z.
    int elevation = findMeshQuantity(mesh, "elevation");
    if (elevation < 0) elevation = findMeshQuantity(mesh, "z");
    if (elevation >= 0) {
        // The first step fills the bed even when the bed changes over time; bedVaries and
        // bedQuantity tell the readers to read it again at each step.
        if (!readNetcdfStep(mesh, mesh.quantities[elevation], 0, mesh.bed, error)) return false;
        mesh.bedVaries = mesh.quantities[elevation].timeVarying;
        mesh.bedQuantity = elevation;
    }
    return true;
}

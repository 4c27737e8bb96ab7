/*
 * Writes a mesh and its envelope (maximum, arrival and duration) as one UGRID netCDF file.
 * writeMeshEnvelope gives writeThroughTemporary a callback that lets writeFile create the
 * temporary file by name. writeFile holds the netCDF lock for the whole write. It packs the faces,
 * which have varying numbers of corners, into a padded face-by-corner table, then defines
 * dimensions, variables and attributes, leaves define mode and writes the data. Status collects
 * the library results, so the calls go on after a failure and only the first error is reported.
 */
#include "output/mesh_envelope_writer.h"

#include <algorithm>
#include <new>

#include <netcdf.h>
#include <unistd.h>

#include "output/temporary_file.h"
#include "readers/envelope.h"
#include "readers/netcdf_file.h"

namespace {

// The first failing status of a sequence of library calls is kept.
struct Status {
    int code = NC_NOERR;
    void operator()(int status) {
        // A later success cannot clear an earlier failure, so one check at the end covers every
        // call.
        if (code == NC_NOERR) code = status;
    }
};

void text(Status& status, int ncid, int varid, const char* name, const std::string& value) {
    // The attribute is written as value.size() characters, without the terminating NUL.
    status(nc_put_att_text(ncid, varid, name, value.size(), value.c_str()));
}

int defineOnMesh(Status& status, int ncid, const char* name, nc_type type, int dimension, const char* location,
                 const void* fill) {
    // Defines a one-dimensional variable on the node or face dimension, with mesh, location and
    // _FillValue attributes; fill must point to one value of `type`. It returns the -1 it started
    // with when nc_def_var gave no id.
    int varid = -1;
    status(nc_def_var(ncid, name, type, 1, &dimension, &varid));
    if (varid < 0) return varid;
    text(status, ncid, varid, "mesh", "mesh2d");
    text(status, ncid, varid, "location", location);
    status(nc_put_att(ncid, varid, "_FillValue", type, 1, fill));
    return varid;
}

bool writeFile(const MeshEnvelope& envelope, const MeshResult& mesh, const std::string& file, std::string& why) {
    // The mutex is recursive, so a caller that already holds netcdfLock() on this thread does not
    // deadlock.
    std::lock_guard<std::recursive_mutex> netcdf(netcdfLock());
    const size_t nodes = mesh.nodeX.size(), faces = static_cast<size_t>(meshFaceCount(mesh));
    // The corner width is at least 3, so a mesh with no faces still gets a nonzero
    // nMax_face_nodes. For example, faces of 3, 4 and 6 nodes give 6.
    size_t widest = 3;
    for (size_t f = 0; f < faces; ++f)
        widest = std::max(widest, static_cast<size_t>(meshFaceSize(mesh, f)));
    std::vector<int> corners;
    try {
        // A table too large to allocate is reported as an error rather than thrown.
        corners.assign(faces * widest, -1);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
        return false;
    }
    // Face f's nodes faceNodes[start(f) .. start(f+1)) fill row f, and unused slots keep -1. With
    // widest 4, a triangle with nodes 5, 6, 7 becomes 5 6 7 -1.
    for (size_t f = 0; f < faces; ++f)
        for (int64_t begin = meshFaceStart(mesh, f), k = begin; k < meshFaceStart(mesh, f + 1); ++k)
            corners[f * widest + static_cast<size_t>(k - begin)] = mesh.faceNodes[static_cast<size_t>(k)];

    int ncid = -1;
    Status status;
    status(nc_create(file.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &ncid));
    // If the create fails there is no ncid to close, so the function returns at once.
    if (status.code != NC_NOERR) {
        why = nc_strerror(status.code);
        return false;
    }
    int nodeDim = -1, faceDim = -1, cornerDim = -1;
    // In netCDF, length 0 means an unlimited dimension, so an empty mesh gets fixed dimensions of
    // length 1 instead.
    status(nc_def_dim(ncid, "nNodes", std::max<size_t>(nodes, 1), &nodeDim));
    status(nc_def_dim(ncid, "nFaces", std::max<size_t>(faces, 1), &faceDim));
    status(nc_def_dim(ncid, "nMax_face_nodes", widest, &cornerDim));
    text(status, ncid, NC_GLOBAL, "Conventions", "CF-1.8 UGRID-1.0");
    int topology = -1;
    // mesh2d is a scalar holding no data: its attributes name the coordinate and connectivity
    // variables that make up the UGRID topology.
    status(nc_def_var(ncid, "mesh2d", NC_INT, 0, nullptr, &topology));
    text(status, ncid, topology, "cf_role", "mesh_topology");
    const int two = 2;
    status(nc_put_att_int(ncid, topology, "topology_dimension", NC_INT, 1, &two));
    text(status, ncid, topology, "node_coordinates", "mesh2d_node_x mesh2d_node_y");
    text(status, ncid, topology, "face_node_connectivity", "mesh2d_face_nodes");
    text(status, ncid, topology, "face_dimension", "nFaces");
    int nodeX = -1, nodeY = -1, faceNodes = -1;
    status(nc_def_var(ncid, "mesh2d_node_x", NC_DOUBLE, 1, &nodeDim, &nodeX));
    text(status, ncid, nodeX, "standard_name", "projection_x_coordinate");
    status(nc_def_var(ncid, "mesh2d_node_y", NC_DOUBLE, 1, &nodeDim, &nodeY));
    text(status, ncid, nodeY, "standard_name", "projection_y_coordinate");
    const int faceDims[2] = {faceDim, cornerDim};
    status(nc_def_var(ncid, "mesh2d_face_nodes", NC_INT, 2, faceDims, &faceNodes));
    text(status, ncid, faceNodes, "cf_role", "face_node_connectivity");
    const int noCorner = -1, zero = 0;
    status(nc_put_att_int(ncid, faceNodes, "_FillValue", NC_INT, 1, &noCorner));
    status(nc_put_att_int(ncid, faceNodes, "start_index", NC_INT, 1, &zero));
    // The envelope lies on either nodes or faces, and all three of its variables take the matching
    // dimension and location attribute.
    const bool onNodes = envelope.location == MeshLocation::Node;
    const int dimension = onNodes ? nodeDim : faceDim;
    const char* location = onNodes ? "node" : "face";
    const float noMaximum = envelopeMaximumNoData;
    const int noCount = envelopeCountNoData;
    const int maximum = defineOnMesh(status, ncid, "envelope_max", NC_FLOAT, dimension, location, &noMaximum);
    const int arrival = defineOnMesh(status, ncid, "envelope_arrival", NC_INT, dimension, location, &noCount);
    const int duration = defineOnMesh(status, ncid, "envelope_duration", NC_INT, dimension, location, &noCount);
    // The extra attributes are added only to variables that received an id.
    if (arrival >= 0) text(status, ncid, arrival, "long_name", "first step (1-based) above the threshold");
    if (duration >= 0) text(status, ncid, duration, "long_name", "steps above the threshold");
    if (maximum >= 0) status(nc_put_att_double(ncid, maximum, "threshold", NC_DOUBLE, 1, &envelope.threshold));
    // Data can be written only after leaving define mode.
    status(nc_enddef(ncid));
    // Empty arrays are skipped: their dimensions were given length 1, but there is nothing to
    // write.
    if (nodes > 0) {
        status(nc_put_var_double(ncid, nodeX, mesh.nodeX.data()));
        status(nc_put_var_double(ncid, nodeY, mesh.nodeY.data()));
    }
    if (faces > 0) status(nc_put_var_int(ncid, faceNodes, corners.data()));
    // The maximum, arrival and duration must each hold one value per node or face, whichever the
    // location is.
    if (!envelope.maximum.empty()) {
        status(nc_put_var_float(ncid, maximum, envelope.maximum.data()));
        status(nc_put_var_int(ncid, arrival, envelope.arrival.data()));
        status(nc_put_var_int(ncid, duration, envelope.duration.data()));
    }
    // nc_close runs even after an earlier failure, and its status counts only if nothing failed
    // before it.
    status(nc_close(ncid));
    if (status.code != NC_NOERR) why = nc_strerror(status.code);
    return status.code == NC_NOERR;
}

}  // namespace

bool writeMeshEnvelope(const MeshEnvelope& envelope, const MeshResult& mesh, const std::string& path,
                       std::string& error) {
    // The netCDF library makes its file by name: the descriptor is not needed.
    return writeThroughTemporary(
        path,
        [&](int fd, const std::string& temporary, std::string& why) {
            close(fd);
            return writeFile(envelope, mesh, temporary, why);
        },
        error);
}

// UGRID 1.0 NetCDF: a 2-D mesh topology, node- and face-located variables
// over an optional time dimension (first), fill values as no data.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include <netcdf.h>

#include "model/parallel_loop.h"
#include "model/huge_pages.h"
#include "model/numbers.h"
#include "model/messages.h"
#include "readers/mesh_result_parts.h"
#include "readers/netcdf_file.h"

// True when text ends with end. An empty end always matches.
static bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Compares word against each listed word; a word missing from the list gives false.
static bool oneOf(const std::string& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

// Returns the first variable with cf_role mesh_topology whose topology_dimension is 2 or absent.
// Each topology rejected on the way overwrites error with why, and -1 means none fits.
static int findTopology(int ncid, std::string& error) {
    int variables = 0;
    nc_inq_nvars(ncid, &variables);
    for (int v = 0; v < variables; ++v) {
        if (ncText(ncid, v, "cf_role") != "mesh_topology") continue;
        double dimension = 2;
        // Networks (1) and volumes (3) are no surface to draw; a missing
        // topology_dimension is taken as 2 when the faces are there.
        if (ncNumber(ncid, v, "topology_dimension", dimension) && dimension != 2) {
            error = "mesh topology " + ncVariableName(ncid, v) + " is of dimension " +
                                   std::to_string(static_cast<int>(dimension)) + ", not 2";
            // A rejected topology does not end the search; a later 2-D topology in the same file
            // is still taken.
            continue;
        }
        return v;
    }
    return -1;
}

// The node coordinate variables, x first.
static bool findNodes(int ncid, int topology, const std::string& topologyName, int ids[2], std::string& error) {
    // Only the first two names of node_coordinates are used; any further names are ignored.
    const std::vector<std::string> names = ncWords(ncText(ncid, topology, "node_coordinates"));
    if (names.size() < 2) {
        error = "mesh topology " + topologyName + " has no node_coordinates attribute";
        return false;
    }
    for (int k = 0; k < 2; ++k) {
        ids[k] = ncVariable(ncid, names[k]);
        if (ids[k] < 0) {
            error = "node_coordinates names " + names[k] + ", which the file does not hold";
            return false;
        }
    }
    // The convention lists x first; a file listing latitude first is turned round.
    const std::string first = ncText(ncid, ids[0], "standard_name");
    if (first == "latitude" || first == "projection_y_coordinate") std::swap(ids[0], ids[1]);
    return true;
}

// The node dimension is the first dimension of the x variable; variables located on nodes must run
// over it.
static bool readNodes(int ncid, const int ids[2], MeshResult& mesh, int& nodeDim, std::string& error) {
    if (!readNetcdfDoubles(ncid, ids[0], mesh.nodeX, error) || !readNetcdfDoubles(ncid, ids[1], mesh.nodeY, error))
        return false;
    if (mesh.nodeX.size() != mesh.nodeY.size()) {
        error = "node coordinates of unequal length";
        return false;
    }
    nodeDim = ncDimensions(ncid, ids[0])[0];
    return true;
}

// A connectivity as read, faces first, with what takes its faces.
struct Corners {
    std::vector<int32_t> values;
    long long faces = 0, perFace = 0;
    // NC_FILL_INT stays the fill value when the variable has no _FillValue attribute.
    double startIndex = 0, fill = NC_FILL_INT;
    bool startGiven = false;
};

// Finds and reads the face_node_connectivity that the topology names, always leaving values in
// face-major order. On a missing attribute or variable, a bad shape or a failed read, it returns
// false with error set.
static bool readCorners(int ncid, int topology, const std::string& topologyName, Corners& corners, int& faceDim,
                        std::string& error) {
    const std::string name = ncText(ncid, topology, "face_node_connectivity");
    if (name.empty()) {
        error = "mesh topology " + topologyName + " has no face_node_connectivity attribute";
        return false;
    }
    const int varid = ncVariable(ncid, name);
    if (varid < 0) {
        error = "face_node_connectivity names " + name + ", which the file does not hold";
        return false;
    }
    const std::vector<int> dims = ncDimensions(ncid, varid);
    if (dims.size() != 2) {
        error = "face_node_connectivity " + name + " is not two-dimensional";
        return false;
    }
    const std::string faceDimName = ncText(ncid, topology, "face_dimension");
    // The layout counts as transposed only when face_dimension names the second dimension. For
    // example, dims [4, 1000], with the 1000-long dimension named there, give faces 1000 and
    // perFace 4.
    const bool transposed = !faceDimName.empty() && ncDimensionName(ncid, dims[1]) == faceDimName;
    faceDim = dims[transposed ? 1 : 0];
    const long long faces = ncDimensionLength(ncid, faceDim);
    const long long perFace = ncDimensionLength(ncid, dims[transposed ? 0 : 1]);
    corners.faces = faces;
    corners.perFace = perFace;
    // The corners as read, the faces and their triangles (two per quad).
    if (!meshMemoryAllows(faces * perFace * 12 + faces * 40, "faces of " + name, error)) return false;
    std::vector<int32_t>& values = corners.values;
    reserveHugePages(values, static_cast<size_t>(faces * perFace));
    values.resize(static_cast<size_t>(faces * perFace));
    const int status = values.empty() ? NC_NOERR : nc_get_var_int(ncid, varid, values.data());
    if (status != NC_NOERR) {
        error = "face_node_connectivity " + name + ": " + ncError(status);
        return false;
    }
    // Turns corner-major into face-major order. With 2 faces of 3 corners, corner 1 of face 1
    // moves from index 1·2+1=3 to index 1·3+1=4.
    if (transposed) {
        std::vector<int32_t> turned(values.size());
        for (long long k = 0; k < perFace; ++k)
            for (long long f = 0; f < faces; ++f) turned[f * perFace + k] = values[k * faces + f];
        values.swap(turned);
    }
    // Whether start_index was given is kept apart from its value and passed on to takeFaces.
    corners.startGiven = ncNumber(ncid, varid, "start_index", corners.startIndex);
    ncNumber(ncid, varid, "_FillValue", corners.fill);
    if (corners.startGiven && corners.startIndex != 0 && corners.startIndex != 1) {
        error = "face_node_connectivity " + name + " has start_index " + std::to_string(corners.startIndex) +
                ", neither 0 nor 1";
        return false;
    }
    return true;
}

// The file's time variable: one-dimensional, with units "... since ..." or
// standard_name time or axis T. -1 when there is none.
static int findTime(int ncid) {
    int variables = 0;
    nc_inq_nvars(ncid, &variables);
    for (int v = 0; v < variables; ++v) {
        if (ncDimensions(ncid, v).size() != 1) continue;
        if (ncText(ncid, v, "standard_name") == "time" || ncText(ncid, v, "axis") == "T" ||
            ncText(ncid, v, "units").find(" since ") != std::string::npos)
            return v;
    }
    return -1;
}

// The part a variable plays in the derived quantities: water depth, water level, speed, a bed
// elevation, or a bed given as depth below a datum.
enum class Role { None, Depth, Stage, Speed, Bed, BedDepth };

// The variable name is lowercased before matching, but the standard_name is compared as written.
// Time-varying variables can only be Depth, Stage or Speed, and fixed ones only Bed or BedDepth.
// So a variable named "depth" is a water depth when it varies and a bed depth when it is fixed.
static Role roleOf(int ncid, int varid, bool timeVarying) {
    const std::string name = lowerCase(ncVariableName(ncid, varid));
    const std::string standard = ncText(ncid, varid, "standard_name");
    if (timeVarying) {
        if (standard == "sea_floor_depth_below_sea_surface" || name.find("waterdepth") != std::string::npos ||
            name == "depth" || endsWith(name, "_hs"))
            return Role::Depth;
        if (oneOf(standard.c_str(), {"sea_surface_height", "sea_surface_height_above_geoid",
                                     "sea_surface_elevation", "sea_surface_height_above_reference_ellipsoid",
                                     "water_surface_height_above_reference_datum"}) ||
            name.find("waterlevel") != std::string::npos || name.find("water_level") != std::string::npos ||
            endsWith(name, "_s1") || name == "s1" || name == "stage")
            return Role::Stage;
        if (standard == "sea_water_speed" || endsWith(name, "ucmag")) return Role::Speed;
        return Role::None;
    }
    if (standard == "altitude" || standard == "bedrock_altitude" || endsWith(name, "node_z") ||
        name.find("bedlevel") != std::string::npos || endsWith(name, "_bl"))
        return Role::Bed;
    if (standard == "sea_floor_depth_below_geoid" || standard == "sea_floor_depth_below_mean_sea_level" ||
        name == "depth")
        return Role::BedDepth;
    return Role::None;
}

// The order matters: x must carry the x or eastward name and y the y or northward one.
static bool velocityPair(const std::string& x, const std::string& y) {
    return (x == "sea_water_x_velocity" && y == "sea_water_y_velocity") ||
           (x == "eastward_sea_water_velocity" && y == "northward_sea_water_velocity");
}

// Pairs of x and y components of one location and timing become vectors.
static void addVectors(int ncid, MeshResult& mesh, MeshRoles& roles) {
    const size_t scalars = mesh.quantities.size();
    for (size_t a = 0; a < scalars; ++a) {
        for (size_t b = 0; b < scalars; ++b) {
            const MeshQuantity& x = mesh.quantities[a];
            const MeshQuantity& y = mesh.quantities[b];
            if (a == b || x.location != y.location || x.timeVarying != y.timeVarying) continue;
            const bool velocity = velocityPair(ncText(ncid, ncVariable(ncid, x.name), "standard_name"),
                                               ncText(ncid, ncVariable(ncid, y.name), "standard_name"));
            std::string stem = vectorStem(x.name, y.name);
            if (!velocity && stem.empty()) continue;
            const std::string lowerStem = lowerCase(stem);
            const bool isVelocity =
                velocity || endsWith(lowerStem, "uc") || lowerStem.find("vel") != std::string::npos;
            MeshQuantity vector = x;
            vector.name = stem.empty() || findMeshQuantity(mesh, stem) >= 0 ? x.name + "+" + y.name : stem;
            vector.vector = true;
            vector.variable[1] = y.name;
            mesh.quantities.push_back(vector);
            if (isVelocity && roles.velocity < 0) roles.velocity = static_cast<int>(mesh.quantities.size()) - 1;
        }
    }
}

// Finds the 2-D topology and reads its nodes, faces and times. It then takes each variable of that
// topology as a quantity and gives roles to depth, stage, speed and velocity. It ends by filling
// mesh.bed per node, negated when the bed is given as depth and averaged to nodes when it lies on
// faces.
bool openUgrid(int ncid, MeshResult& mesh, MeshRoles& roles, std::string& error) {
    const int topology = findTopology(ncid, error);
    if (topology < 0) {
        if (error.empty()) error = "no mesh topology of dimension 2";
        return false;
    }
    // Clears any error left by topologies rejected before the one taken, so it cannot show up in a
    // later message.
    error.clear();
    const std::string topologyName = ncVariableName(ncid, topology);
    int nodeDim = -1, faceDim = -1, nodeIds[2] = {-1, -1};
    Corners corners;
    if (!findNodes(ncid, topology, topologyName, nodeIds, error) ||
        !readCorners(ncid, topology, topologyName, corners, faceDim, error))
        return false;
    // The corners' range is taken beside the read of the node coordinates.
    CornerRange range;
    bool nodesRead = false;
    const long long fill = static_cast<long long>(corners.fill);
    // The two jobs touch separate data: the node read fills nodeX, nodeY, nodeDim and error, while
    // the scan reads only corners.values and writes range.
    runParallel(2, [&](int job) {
        if (job == 0) nodesRead = readNodes(ncid, nodeIds, mesh, nodeDim, error);
        else range = scanCorners(corners.values, true, fill);
    });
    if (!nodesRead) return false;
    if (!takeFaces(corners.values, range, corners.faces, corners.perFace, static_cast<int64_t>(corners.startIndex),
                   true, static_cast<long long>(corners.fill), corners.startGiven, mesh, error))
        return false;

    const int timeVar = findTime(ncid);
    int timeDim = -1;
    if (timeVar >= 0) {
        if (!readNetcdfTimes(ncid, timeVar, mesh, error)) return false;
        timeDim = ncDimensions(ncid, timeVar)[0];
    }

    int variables = 0;
    nc_inq_nvars(ncid, &variables);
    int bedVar = -1;
    Role bedRole = Role::None;
    for (int v = 0; v < variables; ++v) {
        // Variables of other topologies, and locations other than node and face, are skipped
        // without an unread entry.
        if (ncText(ncid, v, "mesh") != topologyName) continue;
        const std::string where = ncText(ncid, v, "location");
        if (where != "node" && where != "face") continue;
        const MeshLocation location = where == "node" ? MeshLocation::Node : MeshLocation::Face;
        const int locationDim = location == MeshLocation::Node ? nodeDim : faceDim;
        const std::vector<int> dims = ncDimensions(ncid, v);
        const std::string name = ncVariableName(ncid, v);
        // A variable that does not fit is left out without a word: the
        // scene asking for it hears why (a topology's own bounds and
        // connectivities are such variables in most files).
        auto leaveOut = [&](const std::string& why) { mesh.unread.push_back({name, why + ": not read"}); };
        // The checks run in this order, so a variable left out gets the first reason that applies.
        // Each reason is recorded in mesh.unread under its name.
        if (dims.empty() || dims.size() > 2) {
            leaveOut("has " + std::to_string(dims.size()) + " dimensions");
            continue;
        }
        // Values stored as [place, time] are not read; only [time, place] or a single [place]
        // dimension is taken.
        if (dims.size() == 2 && dims[0] == locationDim && dims[1] == timeDim) {
            leaveOut("has time as its last dimension");
            continue;
        }
        // The last dimension must hold exactly one value per node or face. For example, 500 values
        // for 480 nodes are left out.
        const long long places = ncDimensionLength(ncid, dims.back());
        if (places != meshLocationCount(mesh, location)) {
            leaveOut("holds " + std::to_string(places) + " values a step for " +
                     std::to_string(meshLocationCount(mesh, location)) + " " + where + "s");
            continue;
        }
        if (dims.size() == 2 && dims[0] != timeDim) {
            leaveOut("runs over " + ncDimensionName(ncid, dims[0]) + ", not the file's time");
            continue;
        }
        const bool timeVarying = dims.size() == 2;
        mesh.quantities.push_back(netcdfQuantity(ncid, v, location, timeVarying));
        const int index = static_cast<int>(mesh.quantities.size()) - 1;
        const Role role = roleOf(ncid, v, timeVarying);
        // A bed given as depth and named "depth" (as ocean models write it)
        // would stand for the water depth in a scene: it is offered as bed_depth.
        if (role == Role::BedDepth && name == "depth" && findMeshQuantity(mesh, "bed_depth") < 0)
            mesh.quantities.back().name = "bed_depth";
        // A classes variable stays among the quantities but takes no role and cannot be the bed.
        // takeQuantity refuses to draw it.
        if (mesh.quantities.back().classes) {
            // Classes in the place of a depth or level: the derived name
            // says why it is missing.
            const char* derivedName = role == Role::Depth ? "depth" : role == Role::Stage ? "stage" : nullptr;
            if (derivedName)
                mesh.unread.push_back({derivedName, "would come from " + name + ", which holds classes (flag_values), "
                                                                                "not values in metres: not drawn"});
            continue;
        }
        if (role == Role::Depth && roles.depth < 0) roles.depth = index;
        if (role == Role::Stage && roles.stage < 0) roles.stage = index;
        if (role == Role::Speed && roles.speed < 0) roles.speed = index;
        // A bed given as elevation wins over one given as depth below a datum.
        if ((role == Role::Bed && bedRole != Role::Bed) || (role == Role::BedDepth && bedRole == Role::None)) {
            bedVar = index;
            bedRole = role;
        }
    }
    // Vectors are added only after every scalar is in, so that any two components can pair.
    addVectors(ncid, mesh, roles);

    // Without a bed variable, every node's bed is NaN; water quantities then refuse to draw.
    if (bedVar < 0) {
        mesh.bed.assign(static_cast<size_t>(meshNodeCount(mesh)), std::numeric_limits<float>::quiet_NaN());
        return true;
    }
    const MeshQuantity& bed = mesh.quantities[bedVar];
    if (!readNetcdfStep(mesh, bed, 0, mesh.bed, error)) return false;
    // A depth below a datum becomes an elevation by its sign: a depth of 12 gives a bed of -12.
    if (bedRole == Role::BedDepth)
        for (float& value : mesh.bed) value = -value;
    // A bed on faces is turned into node means, because mesh.bed holds one value per node.
    if (bed.location == MeshLocation::Face) mesh.bed = meshNodeMeans(mesh, mesh.bed);
    return true;
}

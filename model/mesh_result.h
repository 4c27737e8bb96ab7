// A simulation result on an unstructured mesh (UGRID or SWW NetCDF, 2DM with
// DAT datasets): the mesh, the quantities the file offers and its step times.
// Opening fills everything here but the values; one step of one quantity is
// read on demand (readers/mesh_result_step.h), so stepping reads one step.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class MeshResultFormat { Ugrid, Sww, Dat };

enum class MeshLocation { Node, Face };

// How a quantity's values are had: straight from the file, or from others.
enum class MeshDerivation {
    None,               // the file's own values
    Bed,                // the bed elevation (fixed, or per step)
    DepthFromStage,     // stage - bed, never below 0
    StageFromDepth,     // depth + bed
    SpeedFromVector,    // length of a velocity vector
    SpeedFromMomentum,  // momentum length / depth; 0 where the depth is below kMeshMinimumDepth
};

// Depth under which a cell counts as dry for speed from momenta: dividing by
// a film of water turns rounding noise into huge speeds.
constexpr float kMeshMinimumDepth = 0.001f;

struct MeshQuantity {
    std::string name;  // as the scene names it: a file variable, a DAT NAME, or depth, stage, speed, elevation
    MeshLocation location = MeshLocation::Node;
    bool vector = false;       // two components per node or face, interleaved x, y
    bool timeVarying = false;  // false: every step reads the same values
    MeshDerivation derivation = MeshDerivation::None;
    int from[2] = {-1, -1};    // quantities a derivation uses (index into quantities)
    // Where a file quantity's values are: NetCDF variables (a vector: its x
    // and y components), or a DAT file and the byte offset of each step's
    // first value line.
    std::string variable[2];
    std::string datPath;
    std::vector<int64_t> stepOffsets;
    bool statusFlags = false;  // DAT: each step starts with one active flag per face
    double scale = 1, offset = 0;  // NetCDF scale_factor, add_offset
    double fill = 0;               // a value that marks no data (also missing_value)
    bool hasFill = false;
    // Classes, not measures (NetCDF flag_values or flag_meanings: a
    // classified map's "0.0-0.5 m"): never a depth, stage or bed, and not drawn.
    bool classes = false;
};

// A file variable the reader left out, or a derived quantity it could not
// offer, and why ("holds 6 values a step for 810 faces: not read"): said
// only when a scene asks for that name.
struct MeshUnread {
    std::string name;
    std::string why;
};

struct MeshResult {
    std::string path;
    MeshResultFormat format = MeshResultFormat::Ugrid;
    // Node positions in map coordinates.
    std::vector<double> nodeX, nodeY;
    // Face f has the nodes faceNodes[meshFaceStart(mesh, f)] .. faceNodes[meshFaceStart(mesh, f + 1) - 1];
    // a face with fewer than three nodes is kept, so face data stay in step,
    // but not drawn. Faces of one corner count (cornersPerFace > 0) start at
    // f * cornersPerFace and faceStart stays empty: a million faces would
    // otherwise hold 8 MB the first frame never needs. Mixed faces list their
    // starts in faceStart, one entry more than there are faces.
    std::vector<int64_t> faceStart{0};
    std::vector<int32_t> faceNodes;
    int32_t cornersPerFace = 0;
    // What draws the faces: triangles of node indices, each with its face
    // (meshTriangle, meshTriangleFace). A mesh of triangles alone draws its
    // faces as they are (facesAreTriangles; the two lists then stay empty):
    // a million-face file would otherwise hold its corners twice.
    std::vector<std::array<int32_t, 3>> triangles;
    std::vector<int32_t> triangleFace;
    bool facesAreTriangles = false;
    // Bed elevation per node; NaN where the file has none. When it changes
    // over time (SWW) this is the first step's and bedQuantity reads the others.
    std::vector<float> bed;
    // A fixed bed per face (meshFaceMeans of bed), when face data derive from
    // it: taken once rather than at every step.
    std::vector<float> faceBed;
    bool bedVaries = false;
    int bedQuantity = -1;
    std::vector<MeshQuantity> quantities;
    // Step times in seconds from the time origin; a file without time has one step at 0.
    std::vector<double> times{0.0};
    bool hasTimes = false;
    // The file's time origin, when it gives one: seconds since 1970-01-01
    // 00:00:00 UTC, and as text "YYYY-MM-DD HH:MM:SS".
    bool hasOrigin = false;
    double originSeconds = 0;
    std::string originText;
    std::vector<MeshUnread> unread;
    // The open NetCDF file (its id), closed when the last copy goes away.
    std::shared_ptr<const int> netcdf;
    // A classic NetCDF file cut short holds only its first recordsInFile
    // records (the steps of its record variables); -1: it holds all.
    int64_t recordsInFile = -1;
};

inline int64_t meshFaceCount(const MeshResult& mesh) {
    return mesh.cornersPerFace > 0 ? static_cast<int64_t>(mesh.faceNodes.size()) / mesh.cornersPerFace
                                   : static_cast<int64_t>(mesh.faceStart.size()) - 1;
}
// Index in faceNodes of face f's first node (f = meshFaceCount: one past the last).
inline int64_t meshFaceStart(const MeshResult& mesh, int64_t f) {
    return mesh.cornersPerFace > 0 ? f * mesh.cornersPerFace : mesh.faceStart[static_cast<size_t>(f)];
}
inline int64_t meshFaceSize(const MeshResult& mesh, int64_t f) {
    return meshFaceStart(mesh, f + 1) - meshFaceStart(mesh, f);
}
inline int64_t meshNodeCount(const MeshResult& mesh) { return static_cast<int64_t>(mesh.nodeX.size()); }
inline int64_t meshLocationCount(const MeshResult& mesh, MeshLocation location) {
    return location == MeshLocation::Node ? meshNodeCount(mesh) : meshFaceCount(mesh);
}

inline int64_t meshTriangleCount(const MeshResult& mesh) {
    return mesh.facesAreTriangles ? meshFaceCount(mesh) : static_cast<int64_t>(mesh.triangles.size());
}
inline std::array<int32_t, 3> meshTriangle(const MeshResult& mesh, int64_t t) {
    if (!mesh.facesAreTriangles) return mesh.triangles[static_cast<size_t>(t)];
    const int32_t* n = mesh.faceNodes.data() + 3 * t;
    return {n[0], n[1], n[2]};
}
inline int32_t meshTriangleFace(const MeshResult& mesh, int64_t t) {
    return mesh.facesAreTriangles ? static_cast<int32_t>(t) : mesh.triangleFace[static_cast<size_t>(t)];
}

// Index of the quantity of that name, or -1.
int findMeshQuantity(const MeshResult& mesh, const std::string& name);

// Fills triangles and triangleFace from the faces: a triangle as it is, a
// quad split along its shorter diagonal (the flatter, better-shaped pair),
// larger faces fanned from their first node. Faces that are all triangles
// are taken as they are (facesAreTriangles) and nothing is copied.
void splitMeshFaces(MeshResult& mesh);

// Node values to face values (mean of the face's nodes, NaN if any is NaN)
// and face values to node values (mean of the faces around the node that
// have a value; NaN where none has).
std::vector<float> meshFaceMeans(const MeshResult& mesh, const std::vector<float>& nodeValues);
std::vector<float> meshNodeMeans(const MeshResult& mesh, const std::vector<float>& faceValues);

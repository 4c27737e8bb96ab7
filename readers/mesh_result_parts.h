// What the mesh result readers share among themselves (readers/mesh_result_*.cpp);
// users go through readers/mesh_result_reader.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/mesh_result.h"

// The quantities a file offers for the derived ones, as indices into
// MeshResult::quantities (-1: none).
struct MeshRoles {
    int depth = -1;     // water depth
    int stage = -1;     // water level
    int speed = -1;     // a scalar speed
    int velocity = -1;  // a vector velocity
    int momentum = -1;  // a vector momentum (depth times velocity)
};

// False with error set when bytes cannot be had now (what: for the message).
bool meshMemoryAllows(int64_t bytes, const std::string& what, std::string& error);

// Each fills the mesh (nodes, faces, bed, quantities, times) and the roles,
// or returns false with a one-line error. ncid stays open either way.
bool openUgrid(int ncid, MeshResult& mesh, MeshRoles& roles, std::string& error);
bool openSww(int ncid, MeshResult& mesh, MeshRoles& roles, std::string& error);
bool open2dm(const std::string& path, MeshResult& mesh, MeshRoles& roles, std::string& error);

// The smallest and largest corner of a connectivity and whether any is
// absent (fill); a pass of its own so that it can run beside other reads.
struct CornerRange {
    int64_t smallest = INT64_MAX, largest = INT64_MIN;
    bool filled = false;
};
CornerRange scanCorners(const std::vector<int32_t>& corners, bool hasFill, long long fill);

// The faces of a NetCDF connectivity variable: values as read (count per
// face each, faces first) with their range, startIndex taken off, fill
// marking absent corners. Refuses indices outside the nodes (read before).
// Faces of one size without absent corners become mesh.faceNodes as they
// are (corners is then empty).
bool takeFaces(std::vector<int32_t>& corners, const CornerRange& range, int64_t faces, int64_t perFace,
               int64_t startIndex, bool hasFill, long long fill, bool startIndexGiven, MeshResult& mesh,
               std::string& error);

// One step of a quantity straight from its file (no derivation): count
// values, two per place for vectors.
bool readNetcdfStep(const MeshResult& mesh, const MeshQuantity& quantity, int step, std::vector<float>& values,
                    std::string& error);
bool readDatStep(const MeshResult& mesh, const MeshQuantity& quantity, int step, std::vector<float>& values,
                 std::string& error);

// A NetCDF variable as a file quantity: name, fill, scale and offset.
MeshQuantity netcdfQuantity(int ncid, int varid, MeshLocation location, bool timeVarying);
// A one-dimensional variable's values as doubles (memory checked).
bool readNetcdfDoubles(int ncid, int varid, std::vector<double>& values, std::string& error);
// The step times of a time variable: its units (CF "<unit> since <date>";
// plain seconds when it has none) give seconds and the origin.
bool readNetcdfTimes(int ncid, int timeVar, MeshResult& mesh, std::string& error);
// A quantity's name without its trailing x or y (ucx -> uc), or "" when the
// two names are no such pair.
std::string vectorStem(const std::string& xName, const std::string& yName);

// Shared by the mesh-result fuzz targets (2DM with DAT, NetCDF): opens a
// file, checks the record against its documented shape, reads steps of
// every quantity with and without shared reads, and checks the values and
// every console line the readers print.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/messages.h"
#include "model/mesh_result.h"
#include "readers/mesh_result_reader.h"
#include "tests/fuzz/fuzz_support.h"

// Every message is one whole line naming the mesh result.
inline void checkMeshMessages() {
    // The flag makes the sink install once per process, so repeated calls from each input return
    // at once while every message printed afterwards still goes through the checks below.
    static bool installed = false;
    if (installed) return;
    installed = true;
    setMessageSink([](MessageKind, const std::string& text) {
        // A message must be longer than one character, end in '\n' and hold no other newline:
        // "mesh result x\n" passes, while "a\nb\n" fails because the first '\n' is found at 1, not
        // at size - 1.
        FUZZ_CHECK(text.size() > 1 && text.back() == '\n' && text.find('\n') == text.size() - 1,
                   "message not one line: \"%s\"", text.c_str());
        // rfind with position 0 only matches at the start, so this tests for the prefix.
        FUZZ_CHECK(text.rfind("mesh result ", 0) == 0, "message \"%s\"", text.c_str());
    });
}

// Lengths must match and each pair is compared through sameValue, so a NaN in both vectors counts
// as equal.
inline bool sameValues(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!sameValue(a[k], b[k])) return false;
    return true;
}

inline void checkMeshShape(const MeshResult& mesh) {
    const int64_t nodes = meshNodeCount(mesh), faces = meshFaceCount(mesh);
    FUZZ_CHECK(mesh.nodeY.size() == mesh.nodeX.size() && static_cast<int64_t>(mesh.bed.size()) == nodes,
               "%zu x, %zu y, %zu bed", mesh.nodeX.size(), mesh.nodeY.size(), mesh.bed.size());
    // Fixed-size faces store cornersPerFace corners each in faceNodes; otherwise faceStart gives
    // offsets. Faces of 3 and 4 corners give faceStart {0, 3, 7} and seven faceNodes, which passes
    // the start, end and sorted checks.
    if (mesh.cornersPerFace > 0) {
        FUZZ_CHECK(mesh.faceNodes.size() % mesh.cornersPerFace == 0, "%zu corners, %d a face",
                   mesh.faceNodes.size(), mesh.cornersPerFace);
    } else {
        FUZZ_CHECK(!mesh.faceStart.empty() && mesh.faceStart.front() == 0 &&
                       mesh.faceStart.back() == static_cast<int64_t>(mesh.faceNodes.size()) &&
                       std::is_sorted(mesh.faceStart.begin(), mesh.faceStart.end()),
                   "face starts");
    }
    for (int32_t n : mesh.faceNodes) FUZZ_CHECK(n >= 0 && n < nodes, "corner %d of %lld nodes", n, (long long)nodes);
    // Each triangle, and the face it came from, must index within the node and face counts.
    for (int64_t t = 0; t < meshTriangleCount(mesh); ++t) {
        for (int32_t n : meshTriangle(mesh, t))
            FUZZ_CHECK(n >= 0 && n < nodes, "triangle %lld corner %d", (long long)t, n);
        const int32_t face = meshTriangleFace(mesh, t);
        FUZZ_CHECK(face >= 0 && face < faces, "triangle %lld of face %d", (long long)t, face);
    }
    FUZZ_CHECK(mesh.faceBed.empty() || static_cast<int64_t>(mesh.faceBed.size()) == faces, "face bed size");
    FUZZ_CHECK(!mesh.times.empty(), "no step");
    // NaN: a time the file does not give (a fill); never an infinite one.
    for (double time : mesh.times) FUZZ_CHECK(!std::isinf(time), "step time %g", time);
    FUZZ_CHECK(!mesh.hasOrigin || std::isfinite(mesh.originSeconds), "origin %g", mesh.originSeconds);
    // Only the upper bound of bedQuantity is checked.
    FUZZ_CHECK(mesh.bedQuantity < static_cast<int>(mesh.quantities.size()), "bed quantity");
    const int count = static_cast<int>(mesh.quantities.size());
    for (const MeshQuantity& q : mesh.quantities) {
        // None and Bed take no source quantity; every other derivation reads from[0], and
        // SpeedFromMomentum also reads its depth from from[1].
        const bool derived = q.derivation != MeshDerivation::None && q.derivation != MeshDerivation::Bed;
        FUZZ_CHECK(!derived || (q.from[0] >= 0 && q.from[0] < count), "%s derived from %d", q.name.c_str(),
                   q.from[0]);
        FUZZ_CHECK(q.derivation != MeshDerivation::SpeedFromMomentum || (q.from[1] >= 0 && q.from[1] < count),
                   "%s with depth %d", q.name.c_str(), q.from[1]);
    }
}

// Steps 0, 1 and the last of every quantity, each alone and all of a step
// through shared reads: the same values either way.
inline void checkMeshSteps(const MeshResult& mesh) {
    const int steps = static_cast<int>(mesh.times.size());
    // One step gives {0}; two give {0, 1}; five give {0, 1, 4}.
    std::vector<int> chosen = {0};
    if (steps > 1) chosen.push_back(1);
    if (steps > 2) chosen.push_back(steps - 1);
    const size_t count = mesh.quantities.size();
    for (int step : chosen) {
        std::vector<std::vector<float>> alone(count), shared(count);
        std::vector<char> read(count);
        for (size_t q = 0; q < count; ++q) {
            read[q] = readMeshStep(mesh, static_cast<int>(q), step, alone[q]);
            if (!read[q]) continue;
            const MeshQuantity& quantity = mesh.quantities[q];
            // One value per location, or two for a vector quantity: 100 faces of a vector quantity
            // give 200 values.
            const size_t expected =
                static_cast<size_t>(meshLocationCount(mesh, quantity.location)) * (quantity.vector ? 2 : 1);
            FUZZ_CHECK(alone[q].size() == expected, "%s step %d: %zu values, %zu expected", quantity.name.c_str(),
                       step, alone[q].size(), expected);
            // Depths and speeds must not be negative; the !(v < 0) form lets NaN through.
            const bool nonNegative = quantity.derivation == MeshDerivation::DepthFromStage ||
                                     quantity.derivation == MeshDerivation::SpeedFromVector ||
                                     quantity.derivation == MeshDerivation::SpeedFromMomentum;
            for (float v : alone[q])
                FUZZ_CHECK(!nonNegative || !(v < 0), "%s step %d: %g", quantity.name.c_str(), step, v);
        }
        // The second pass hands one MeshStepReads to every quantity of the step, and each read
        // must succeed or fail as the lone read did and give the same values.
        MeshStepReads reads;
        for (size_t q = 0; q < count; ++q) {
            const bool again = readMeshStep(mesh, static_cast<int>(q), step, shared[q], &reads);
            FUZZ_CHECK(again == static_cast<bool>(read[q]) && (!again || sameValues(alone[q], shared[q])),
                       "%s step %d reads otherwise with shared reads", mesh.quantities[q].name.c_str(), step);
        }
    }
    std::vector<float> none;
    // Index count is one past the last quantity and steps one past the last step; both reads must
    // be refused.
    FUZZ_CHECK(!readMeshStep(mesh, static_cast<int>(count), 0, none), "a quantity past the last");
    // Guarded because with no quantity there is no index 0 to read.
    if (count > 0) FUZZ_CHECK(!readMeshStep(mesh, 0, steps, none), "a step past the last");
}

inline void checkMeshResult(const std::string& path) {
    checkMeshMessages();
    MeshResult mesh;
    // A refused file must leave nodes, quantities and the netcdf flag as a fresh record has them.
    if (!openMeshResult(path, mesh)) {
        FUZZ_CHECK(mesh.nodeX.empty() && mesh.quantities.empty() && !mesh.netcdf, "a refused file left a record");
        return;
    }
    checkMeshShape(mesh);
    checkMeshSteps(mesh);
    // Face means of the bed must give one value per face, and node means of those one value per
    // node.
    const std::vector<float> faceBed = meshFaceMeans(mesh, mesh.bed);
    FUZZ_CHECK(static_cast<int64_t>(faceBed.size()) == meshFaceCount(mesh), "face means");
    FUZZ_CHECK(static_cast<int64_t>(meshNodeMeans(mesh, faceBed).size()) == meshNodeCount(mesh), "node means");
}

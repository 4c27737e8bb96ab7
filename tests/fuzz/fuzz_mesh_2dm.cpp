// Fuzz target: 2DM meshes with the ASCII DAT datasets beside them. The input
// is cut at every '|' into the texts of mesh.2dm, mesh.dat and mesh_b.dat
// (a missing piece: no file), opened as a mesh result; every quantity is
// read at its first, second and last step (fuzz_mesh_result.h checks).
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/fuzz/fuzz_mesh_result.h"

namespace {

const char* const kNames[3] = {"mesh.2dm", "mesh.dat", "mesh_b.dat"};
std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = scratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string paths[3] = {folder + "/" + kNames[0], folder + "/" + kNames[1], folder + "/" + kNames[2]};
    writeFilesSplitAtBars(data, size, paths, 3);
    checkMeshResult(folder + "/mesh.2dm");
    return 0;
}

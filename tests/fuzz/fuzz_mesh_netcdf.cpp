// Fuzz target: UGRID and SWW mesh results in NetCDF. The input is the file,
// opened as a mesh result; every quantity is read at its first, second and
// last step (fuzz_mesh_result.h checks). Only the classic formats (CDF1,
// CDF2, CDF5: inputs starting "CDF") are tried: the checks are of this
// program's reading, and the HDF5 beneath NetCDF-4 files is a library of
// its own, far slower per input.
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_mesh_result.h"

namespace {

std::string path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    path = scratchFolder() + "/result.nc";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || std::memcmp(data, "CDF", 3) != 0) return 0;
    writeFileBytes(path, data, size);
    checkMeshResult(path);
    return 0;
}

// The NetCDF mesh-result fixtures (tests/support/make_mesh_results.py),
// written once per test program into a folder of its own.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

// The folder holding the fixtures; empty when the script failed.
inline const std::string& meshResultFixtures() {
    static TempDir dir;
    static const std::string folder = [] {
        const std::string command = std::string(VEMO_PYTHON) + " " + VEMO_SOURCE_DIR +
                                    "/tests/support/make_mesh_results.py " + dir.path;
        return std::system(command.c_str()) == 0 ? dir.path : std::string();
    }();
    return folder;
}

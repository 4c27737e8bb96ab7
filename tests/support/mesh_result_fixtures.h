// The NetCDF mesh-result fixtures (tests/support/make_mesh_results.py): the
// folder ctest writes once per run, or, when the test program runs on its own,
// a folder of its own written on first use.
#pragma once

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "tests/support/test_support.h"

// The folder holding the fixtures; empty when the script failed.
inline const std::string& meshResultFixtures() {
    static TempDir dir;
    static const std::string folder = [] {
        struct stat info {};
        const std::string shared = VEMO_MESH_RESULT_FIXTURES;
        if (stat((shared + "/.complete").c_str(), &info) == 0) return shared;
        const std::string command = std::string(VEMO_PYTHON) + " " + VEMO_SOURCE_DIR +
                                    "/tests/support/make_mesh_results.py " + dir.path;
        return std::system(command.c_str()) == 0 ? dir.path : std::string();
    }();
    return folder;
}

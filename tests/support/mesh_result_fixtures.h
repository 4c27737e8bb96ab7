// The NetCDF mesh-result fixtures (tests/support/make_mesh_results.py),
// written once per test program into a folder of its own; and a small 2DM
// with its DAT results, as text.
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

// A 2DM with its nodes out of order, a triangle and a quad, and a DAT with a
// scalar over hours and a vector with active flags.
inline const char* const kReach2dm =
    "MESH2D\n"
    "MESHNAME \"reach\"\n"
    "E3T 2 2 5 3 1\n"
    "E4Q 1 1 2 3 4 1\n"
    "ND 2 10.0 0.0 1.0\n"
    "ND 1 0.0 0.0 2.0\n"
    "ND 3 10.0 10.0 1.5\n"
    "ND 4 0.0 10.0 2.5\n"
    "ND 5 20.0 5.0 0.5\n"
    "NS 1 2 -5\n";

inline const char* const kReachDat =
    "DATASET\n"
    "OBJTYPE \"mesh2d\"\n"
    "BEGSCL\n"
    "ND 5\n"
    "NC 2\n"
    "NAME \"Water Level\"\n"
    "TS 0 0.0\n3.0\n3.1\n3.2\n3.3\n3.4\n"
    "TS 0 0.25\n1.0\n4.1\n4.2\n4.3\n4.4\n"
    "ENDDS\n"
    "BEGVEC\n"
    "ND 5\n"
    "NC 2\n"
    "NAME \"Velocity\"\n"
    "TS 1 0.0\n1\n0\n0.1 0.2\n0.3 0.4\n0.5 0.6\n0.7 0.8\n0.9 1.0\n"
    "TS 1 0.25\n1\n1\n1.1 1.2\n1.3 1.4\n1.5 1.6\n1.7 1.8\n1.9 2.0\n"
    "ENDDS\n";

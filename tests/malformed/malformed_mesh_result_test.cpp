// Malformed mesh results (UGRID, SWW, 2DM/DAT): whether the file opens and
// the lines it prints. NetCDF files come from tests/support/make_mesh_results.py.
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/memory_limits.h"
#include "readers/mesh_result_reader.h"
#include "tests/support/mesh_result_fixtures.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// A file whose text is exactly this becomes a named pipe rather than a file written with it.
const char* const kPipe = "<pipe>";

// One mesh result to open, what openMeshResult must return for it and the lines it must print.
struct ResultCase {
    const char* name;
    std::string open;  // a fixture of the script, or a file of texts below
    // Files written into the temporary folder first, as name and text; with none, open names a
    // fixture file of the script.
    std::vector<std::pair<std::string, std::string>> texts;
    bool opens;
    // The console, P standing for the opened path, D for the folder.
    std::vector<std::string> console;
};

// Lets gtest name a failing case by its name rather than by the struct's bytes.
void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }

class MalformedMeshResult : public testing::TestWithParam<ResultCase> {};

// Replaces every occurrence of from with to, left to right, searching on from the end of each
// inserted text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Past each replacement: the folder may hold the letter itself.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

TEST_P(MalformedMeshResult, OpensOrNotWithItsMessage) {
    const ResultCase& c = GetParam();
    TempDir dir;
    // By default the file sits in the temporary folder; Missing depends on this, since missing.nc
    // is never written there.
    std::string path = dir.file(c.open);
    if (c.texts.empty()) {
        ASSERT_FALSE(meshResultFixtures().empty()) << "fixture script failed";
        path = meshResultFixtures() + "/" + c.open;
    }
    for (const auto& [name, text] : c.texts) {
        // The comparison is by content: any text equal to "<pipe>" makes a pipe.
        if (text == kPipe) makeFifo(dir.file(name));
        else writeTextFile(dir.file(name), text);
    }
    // The capture starts before the open so every line the reader prints is collected.
    MessageCapture capture;
    MeshResult mesh;
    EXPECT_EQ(openMeshResult(path, mesh), c.opens);
    std::vector<std::string> lines;
    for (const std::string& line : capture.lines())
        lines.push_back(replaced(replaced(line, path, "P"), dir.path, "D"));
    EXPECT_EQ(lines, c.console);
    // A refused file must leave nothing behind: no nodes, no quantities and no netcdf set.
    if (!c.opens) {
        EXPECT_TRUE(mesh.nodeX.empty() && mesh.quantities.empty() && !mesh.netcdf);
        return;
    }
    // What did open is whole: every face corner a node, every quantity readable at every step.
    for (int32_t node : mesh.faceNodes) EXPECT_LT(node, meshNodeCount(mesh));
    // Each quantity is read at each time step; a failing read is reported with the quantity's
    // name.
    for (size_t q = 0; q < mesh.quantities.size(); ++q)
        for (int s = 0; s < static_cast<int>(mesh.times.size()); ++s) {
            std::vector<float> values;
            EXPECT_TRUE(readMeshStep(mesh, static_cast<int>(q), s, values)) << mesh.quantities[q].name;
        }
}

// A 2DM mesh of 4 nodes on a 10 by 10 square, all at z 1, and 2 triangles (nodes 1 2 3 and 1 3 4);
// cases append lines to it or pair it with DAT files.
const std::string k2dm = "MESH2D\nE3T 1 1 2 3 1\nE3T 2 1 3 4 1\nND 1 0 0 1\nND 2 10 0 1\nND 3 10 10 1\nND 4 0 10 1\n";
// Text of one scalar DAT dataset: step s holds valuesPerStep[s] lines of 2.5, and end false leaves
// out ENDDS as in a cut file. For example, dat("Depth", 4, {4, 3, 4}) gives steps of 4, 3 and 4
// values, and DatStepsOfUnequalSize expects step 1 and the steps after it to go unread.
std::string dat(const std::string& name, int nodes, const std::vector<int>& valuesPerStep, bool end = true) {
    // NC gives the face count, 2 to match k2dm; DatForAnotherMesh changes only ND, and its message
    // reports 5 nodes against the mesh's 4.
    std::string text = "DATASET\nOBJTYPE \"mesh2d\"\nBEGSCL\nND " + std::to_string(nodes) + "\nNC 2\nNAME \"" + name + "\"\n";
    for (size_t s = 0; s < valuesPerStep.size(); ++s) {
        // Step s is written with the time s.0.
        text += "TS 0 " + std::to_string(s) + ".0\n";
        for (int k = 0; k < valuesPerStep[s]; ++k) text += "2.5\n";
    }
    return end ? text + "ENDDS\n" : text;
}

// The expected lines of the DAT cases show that m.dat, m_h.dat, m_a.dat and m_b.dat are read with
// m.2dm, and that each refused dataset leaves the mesh open.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedMeshResult,
    testing::Values(
        ResultCase{"NoNodeCoordinates", "no_node_coordinates.nc", {}, false,
                   {"mesh result P: mesh topology mesh2d has no node_coordinates attribute"}},
        ResultCase{"NoFaceNodeConnectivity", "no_face_node_connectivity.nc", {}, false,
                   {"mesh result P: mesh topology mesh2d has no face_node_connectivity attribute"}},
        ResultCase{"NetworkTopology", "network_topology.nc", {}, false,
                   {"mesh result P: mesh topology mesh2d is of dimension 1, not 2"}},
        ResultCase{"IndexOutOfRange", "index_out_of_range.nc", {}, false,
                   {"mesh result P: face 1 has node index 8, outside 1..6 (start_index 1)"}},
        ResultCase{"OneBasedIndicesMarkedZeroBased", "one_based_marked_zero.nc", {}, false,
                   {"mesh result P: face 1 has node index 6, outside 0..5 (start_index 0); the indices run 1..6 as if "
                    "1-based"}},
        ResultCase{"OneBasedIndicesWithoutStartIndex", "one_based_unmarked.nc", {}, true,
                   {"mesh result P: no start_index, node indices run 1..6: read as 1-based"}},
        ResultCase{"FillValuesLeaveAFaceOfOneNode", "fill_in_connectivity.nc", {}, true,
                   {"mesh result P: 1 faces with fewer than 3 nodes, not drawn"}},
        ResultCase{"FillValueNotDeclared", "undeclared_fill.nc", {}, false,
                   {"mesh result P: face 1 has node index -1, outside 0..5 (start_index 0)"}},
        // Variables left out say why only when a scene asks for them
        // (readers_mesh_result_test: OnlyAQuantityTheSceneAsksFor...).
        ResultCase{"VariableOverASecondTimeOfOtherLength", "second_time.nc", {}, true, {}},
        ResultCase{"TimeNotTheFirstDimension", "time_last.nc", {}, true, {}},
        ResultCase{"NodeVariableOverTheFaces", "bed_on_faces_dimension.nc", {}, true, {}},
        ResultCase{"TimeOfNoStep", "no_steps.nc", {}, false,
                   {"mesh result P: its time variable time holds no step (a run that wrote none)"}},
        ResultCase{"NoFaces", "no_faces.nc", {}, false, {"mesh result P: the mesh has no faces: nothing to draw"}},
        ResultCase{"NodeWithoutPlace", "node_without_place.nc", {}, true,
                   {"mesh result P: 1 nodes have no finite x and y: the 2 faces that use them are not drawn"}},
        ResultCase{"NetcdfWithoutMesh", "no_mesh.nc", {}, false,
                   {"mesh result P: a NetCDF file with neither a UGRID mesh topology nor x, y, volumes and stage"}},
        ResultCase{"EmptyFile", "empty.2dm", {{"empty.2dm", ""}}, false,
                   {"mesh result P: neither NetCDF nor a 2DM mesh (text starting MESH2D)"}},
        ResultCase{"Missing", "missing.nc", {{"other.txt", "x"}}, false, {"mesh result P: no readable file"}},
        ResultCase{"Pipe", "pipe.nc", {{"pipe.nc", kPipe}}, false, {"file P is no regular file: not opened"}},
        ResultCase{"ElementNamingNoNode", "m.2dm", {{"m.2dm", k2dm + "E3T 3 1 4 9 1\n"}}, false,
                   {"mesh result P: element 3 names node 9, which the mesh does not have"}},
        ResultCase{"NodeIdTwice", "m.2dm", {{"m.2dm", k2dm + "ND 3 5 5 5\n"}}, false,
                   {"mesh result P: node id 3 appears twice"}},
        ResultCase{"ShortElementLine", "m.2dm", {{"m.2dm", k2dm + "E4Q 3 1 2\n"}}, true,
                   {"mesh result P: 1 ND or element lines without their numbers, skipped"}},
        ResultCase{"TruncatedDat", "m.2dm", {{"m.2dm", k2dm}, {"m.dat", dat("Depth", 4, {4, 4, 2}, false)}}, true,
                   {"mesh result P: dataset \"Depth\" of D/m.dat: step 2 holds 2 of 4 value lines (the file ends): "
                    "it and the steps after it are not read"}},
        ResultCase{"DatStepsOfUnequalSize", "m.2dm", {{"m.2dm", k2dm}, {"m.dat", dat("Depth", 4, {4, 3, 4})}}, true,
                   {"mesh result P: dataset \"Depth\" of D/m.dat: step 1 holds 3 of 4 value lines: it and the steps "
                    "after it are not read"}},
        ResultCase{"DatForAnotherMesh", "m.2dm", {{"m.2dm", k2dm}, {"m_h.dat", dat("Depth", 5, {5, 5})}}, true,
                   {"mesh result P: dataset \"Depth\" is for 5 nodes and 2 faces, the mesh has 4 and 2: not read"}},
        ResultCase{"DatOfNoDataset", "m.2dm", {{"m.2dm", k2dm}, {"m.dat", "results\n1 2 3\n"}}, true,
                   {"mesh result P: dataset file D/m.dat holds no dataset (no BEGSCL, BEGVEC, SCALAR or VECTOR line): "
                    "not read"}},
        ResultCase{"DatasetsOfUnequalStepCounts", "m.2dm",
                   {{"m.2dm", k2dm}, {"m_a.dat", dat("Depth", 4, {4, 4})}, {"m_b.dat", dat("Level", 4, {4, 4, 4})}},
                   true, {"mesh result P: dataset \"Level\" has 3 steps, \"Depth\" has 2: not read"}}),
    [](const testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

// Under a memory cap the mesh is refused before anything large is taken,
// from NetCDF and from text alike.
TEST(MalformedMeshResultMemory, MeshBeyondTheMemoryAvailableIsRefused) {
    // The NetCDF half of the loop needs the fixture folder.
    ASSERT_FALSE(meshResultFixtures().empty());
    TempDir dir;
    writeTextFile(dir.file("m.2dm"), k2dm);
    // With no memory available, even the 4-node text mesh is refused; its need is printed as 0 MB.
    capAvailableMemory(0);
    // A NetCDF mesh and a text mesh are each checked against the same cap.
    for (const std::string& path : {meshResultFixtures() + "/ugrid_mixed.nc", dir.file("m.2dm")}) {
        MessageCapture capture;
        MeshResult mesh;
        EXPECT_FALSE(openMeshResult(path, mesh)) << path;
        // The refusal must be the only line printed for each file.
        ASSERT_EQ(capture.lines().size(), 1u) << path;
        EXPECT_NE(capture.lines()[0].find("needs 0 MB, only 0 MB available"), std::string::npos) << capture.text();
    }
    // Sets the cap back with -1, so the tests that follow in this process are not run under the
    // cap of 0.
    capAvailableMemory(-1);
}

}  // namespace

/*
 * Tests the mesh reader by writing node, element, edge and poly text files under a temporary base
 * path, loading them through loadMesh or through one file reader, and checking the resulting
 * MeshLayer and the captured console text. The fixture's load writes only the files given
 * non-empty text, points the layer at the base path and captures the messages printed while
 * loading. In these tests a short file prints one '#' per line read, a newline ends each file's
 * marks, and messages appear between marks as their lines are read. Parameterized suites cover
 * node counts and node line layouts, and splitNumbers is tested on its own.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readers/mesh_reader.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// The files of one mesh; an empty text means the file is not written.
struct MeshFiles {
    // Brace initialization fills these in order, so load({node, "", edge}) writes a node and an
    // edge file and no element file.
    std::string node = "", ele = "", edge = "", poly = "";
};

// The layer as loadMesh left it, together with everything printed while it ran.
struct Loaded {
    MeshLayer mesh;
    std::string output;
};

// Each test gets a fresh TempDir, so files written by one test never reach another.
class MeshReader : public testing::Test {
protected:
    TempDir dir;
    // This initializer uses dir, so dir must stay declared above base; the readers add ".node",
    // ".ele", ".edge" and ".poly" to this path.
    std::string base = dir.file("domain.1");

    // The capture starts only after the files are written and the base path is set, and it is read
    // while still alive, so output holds exactly what loadMesh printed.
    Loaded load(const MeshFiles& files) {
        if (!files.node.empty()) writeTextFile(base + ".node", files.node);
        if (!files.ele.empty()) writeTextFile(base + ".ele", files.ele);
        if (!files.edge.empty()) writeTextFile(base + ".edge", files.edge);
        if (!files.poly.empty()) writeTextFile(base + ".poly", files.poly);
        Loaded loaded;
        loaded.mesh.basePath = base;
        MessageCapture messages;
        loadMesh(loaded.mesh);
        loaded.output = messages.text();
        return loaded;
    }
    // The "lines" figure is the edge count: the test with one edge record expects summary(3, 1,
    // 1).
    std::string summary(int points, int lines, int triangles) const {
        return "loaded mesh " + base + ": " + std::to_string(points) + " points " + std::to_string(lines) +
               " lines " + std::to_string(triangles) + " triangles\n";
    }
};

// Same three nodes numbered from 1 and from 0; the header declares 3 nodes, 2 coordinates, 1
// attribute (z) and 1 marker.
const char* threeNodesFromOne = "3 2 1 1\n1 0 0 5 1\n2 10 0 6 0\n3 0 10 7 1\n";
const char* threeNodesFromZero = "3 2 1 1\n0 0 0 5 1\n1 10 0 6 0\n2 0 10 7 1\n";

// Triangle corners 1 2 3 become 0 1 2 once the base of 1, taken from the first node number, is
// subtracted.
TEST_F(MeshReader, OneBasedNumbersAreShifted) {
    Loaded l = load({threeNodesFromOne, "1 3 0\n7 1 2 3\n"});
    EXPECT_EQ(l.mesh.indexBase, 1);
    ASSERT_EQ(l.mesh.nodes.size(), 3u);
    EXPECT_EQ(l.mesh.nodes[1].x, 10);
    EXPECT_EQ(l.mesh.nodes[2].z, 7);
    EXPECT_EQ(l.mesh.nodes[2].marker, 1);
    ASSERT_EQ(l.mesh.triangles.size(), 1u);
    EXPECT_EQ(l.mesh.triangles[0].n[0], 0);
    EXPECT_EQ(l.mesh.triangles[0].n[1], 1);
    EXPECT_EQ(l.mesh.triangles[0].n[2], 2);
    // Lines read: header, 3 nodes, the empty one at the end; then header, 1, empty.
    EXPECT_EQ(l.output, "#####\n###\n" + summary(3, 0, 1));
}

// Corners are stored as read, even one past the last node.
TEST_F(MeshReader, ZeroBasedNumbersAreKept) {
    Loaded l = load({threeNodesFromZero, "1 3 0\n7 1 2 3\n"});
    EXPECT_EQ(l.mesh.indexBase, 0);
    ASSERT_EQ(l.mesh.triangles.size(), 1u);
    EXPECT_EQ(l.mesh.triangles[0].n[0], 1);
    EXPECT_EQ(l.mesh.triangles[0].n[1], 2);
    EXPECT_EQ(l.mesh.triangles[0].n[2], 3);
}

// The base is not the first number itself: a first node numbered 5 still gives base 1.
TEST_F(MeshReader, FirstNodeNumberedFiveMeansOneBased) {
    Loaded l = load({"2 2 1 1\n5 0 0 0 0\n6 1 1 1 0\n"});
    EXPECT_EQ(l.mesh.indexBase, 1);
    EXPECT_EQ(l.mesh.nodes.size(), 2u);
}

// One node file and what it must yield; nodeEdgeLists is the size of the per-node edge table,
// which follows the declared count rather than the nodes read.
struct CountCase {
    const char* name;
    const char* node;
    size_t nodes;
    size_t nodeEdgeLists;
    const char* console;  // before the summary, without '#' marks; BASE for the base path
};

// Inherits the fixture, so each case gets its own directory and the same load and summary helpers.
class MeshNodeCounts : public MeshReader, public testing::WithParamInterface<CountCase> {};

// Only a node file is written, so the summary always has 0 lines and 0 triangles.
TEST_P(MeshNodeCounts, HeaderCountDecides) {
    const CountCase& c = GetParam();
    Loaded l = load({c.node});
    EXPECT_EQ(l.mesh.nodes.size(), c.nodes);
    EXPECT_EQ(l.mesh.nodeEdges.size(), c.nodeEdgeLists);
    std::string messages = c.console;
    // Replaces every "BASE" in the expected text with this test's base path.
    for (size_t at; (at = messages.find("BASE")) != std::string::npos;) messages.replace(at, 4, base);
    std::string output = l.output;
    // Drops all progress marks so the comparison does not depend on how many lines were read.
    for (size_t at; (at = output.find('#')) != std::string::npos;) output.erase(at, 1);
    EXPECT_EQ(output, messages + summary(static_cast<int>(c.nodes), 0, 0));
}

// The name field becomes the test name, so each must be unique and usable as an identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshNodeCounts,
    testing::Values(
        CountCase{"MoreLinesThanDeclared", "3 2 1 0\n1 0 0 0 0\n2 0 0 0 0\n3 0 0 0 0\n4 0 0 0 0\n5 0 0 0 0\n", 3, 3,
                  "\n"},
        CountCase{"NoneDeclaredStillTakesTheFirst", "0 2 1 0\n1 0 0 0 0\n2 0 0 0 0\n", 1, 0, "\n"},
        CountCase{"NegativeCount", "-4 2 1 0\n1 0 0 0 0\n2 0 0 0 0\n", 1, 0, "\n"},
        // The empty line read at the end of the file is blank, no record.
        CountCase{"FewerLinesThanDeclared", "5 2 1 0\n1 0 0 0 0\n2 0 0 0 0\n3 0 0 0 0\n", 3, 5, "\n"},
        CountCase{"FewerLinesWithoutLastLineEnd", "5 2 1 0\n1 0 0 0 0\n2 0 0 0 0\n3 0 0 0 0", 3, 5, "\n"},
        CountCase{"TrailingCommentIgnored", "2 2 1 0\n1 0 0 0 0\n2 0 0 0 0\n# written by hand\n", 2, 2, "\n"},
        // Lines with fewer numbers than the header declares (here 5): one
        // message per file with their count, not one per line.
        CountCase{"ShortLinesSkipped", "3 2 1 1\n1 0 0 0 0\n2 4 4 4\n\n3 1 1 1\n4 2 2 2 2\n5 3 3 3 3\n", 3, 3,
                  "\nmesh file BASE.node: 2 lines with too few numbers, skipped\n"},
        CountCase{"BlankLineOnly", "\n", 0, 0, "\n"},
        // A count far beyond what the file can hold claims no memory.
        CountCase{"ImpossibleCount", "1e12 2 1 0\n1 0 0 0 0\n2 0 0 0 0", 2, 65536,
                  "mesh file BASE.node: 2147483647 nodes declared, more than the file can hold\n\n"}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// Header "2 2 2 1" asks for a number, x, y, two attributes and one marker, so in the second line z
// is 3, 7 is the second attribute and the final 1 is the marker.
TEST_F(MeshReader, NodeLineWithRunsOfSpacesAndAttributes) {
    Loaded l = load({"2 2 2 1\n  1  10.5   20.25  3.0  9  1  \n2 10 20 3 7 1\n"});
    ASSERT_EQ(l.mesh.nodes.size(), 2u);
    EXPECT_EQ(l.mesh.nodes[0].x, 10.5);
    EXPECT_EQ(l.mesh.nodes[0].y, 20.25);
    EXPECT_EQ(l.mesh.nodes[0].z, 3.0);
    EXPECT_EQ(l.mesh.nodes[0].marker, 1);
    // The marker follows both attributes (the second attribute was taken as it).
    EXPECT_EQ(l.mesh.nodes[1].z, 3);
    EXPECT_EQ(l.mesh.nodes[1].marker, 1);
}

// Node lines follow the header's counts: number, 2 coordinates, attributes
// (z is the first, 0 without any), markers (0 or 1; 0 without one).
struct LayoutCase {
    const char* name;
    const char* node;
    std::vector<MeshNode> nodes;
};

// Lets googletest print a failing case by its name instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class MeshNodeLayout : public MeshReader, public testing::WithParamInterface<LayoutCase> {};

// A layout the header allows must never be reported as too short.
TEST_P(MeshNodeLayout, NumbersAsTheHeaderDeclares) {
    const LayoutCase& c = GetParam();
    Loaded l = load({c.node});
    EXPECT_EQ(l.output.find("too few"), std::string::npos) << l.output;
    ASSERT_EQ(l.mesh.nodes.size(), c.nodes.size());
    for (size_t k = 0; k < c.nodes.size(); ++k) {
        EXPECT_EQ(l.mesh.nodes[k].x, c.nodes[k].x) << k;
        EXPECT_EQ(l.mesh.nodes[k].y, c.nodes[k].y) << k;
        EXPECT_EQ(l.mesh.nodes[k].z, c.nodes[k].z) << k;
        EXPECT_EQ(l.mesh.nodes[k].marker, c.nodes[k].marker) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeshNodeLayout,
    testing::Values(
        // One attribute, no marker: "i x y z" (each was refused as too short).
        LayoutCase{"OneAttributeNoMarker", "2 2 1 0\n1 0 0 5\n2 10 0 6\n", {{0, 0, 5, 0}, {10, 0, 6, 0}}},
        LayoutCase{"OneAttributeOneMarker", "2 2 1 1\n1 0 0 5 1\n2 10 0 6 0\n", {{0, 0, 5, 1}, {10, 0, 6, 0}}},
        LayoutCase{"NoAttributeNoMarker", "2 2 0 0\n1 0 0\n2 10 0\n", {{0, 0, 0, 0}, {10, 0, 0, 0}}},
        LayoutCase{"MarkerWithoutAttribute", "2 2 0 1\n1 0 0 3\n2 10 0 4\n", {{0, 0, 0, 3}, {10, 0, 0, 4}}},
        LayoutCase{"ThreeAttributes", "1 2 3 1\n1 4 5 6 7 8 9\n", {{4, 5, 6, 9}}},
        // Numbers beyond the declared ones are ignored.
        LayoutCase{"ExtraNumbers", "1 2 1 0\n1 4 5 6 7 8\n", {{4, 5, 6, 0}}},
        // A header of the count alone keeps the layout this reader always took.
        LayoutCase{"CountAlone", "1\n1 4 5 6 2\n", {{4, 5, 6, 2}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Each "\r\n" counts as one line end: the marks match those of "\n" files (5 for the node file, 3
// each for the element and edge files), and the marker 9 at the end of the edge line is read
// intact.
TEST_F(MeshReader, CarriageReturnLineEnds) {
    Loaded l = load({"3 2 1 1\r\n1 0 0 5 1\r\n2 10 0 6 0\r\n3 0 10 7 1\r\n", "1 3 0\r\n1 1 2 3\r\n",
                     "1 1\r\n1 1 3 9\r\n"});
    ASSERT_EQ(l.mesh.nodes.size(), 3u);
    EXPECT_EQ(l.mesh.nodes[2].marker, 1);
    ASSERT_EQ(l.mesh.triangles.size(), 1u);
    ASSERT_EQ(l.mesh.edges.size(), 1u);
    EXPECT_EQ(l.mesh.edges[0].marker, 9);
    EXPECT_EQ(l.output, "#####\n###\n###\n" + summary(3, 1, 1));
}

// Edges 1-2, 2-3, 3-4, 2-3, 4-1 shift to zero-based ends; each node lists the edges touching it in
// file order, and the repeated 2-3 edge is listed twice under nodes 1 and 2.
TEST_F(MeshReader, EdgesFillNodeEdges) {
    const char* node = "4 2 1 1\n1 0 0 0 0\n2 1 0 0 0\n3 1 1 0 0\n4 0 1 0 0\n";
    const char* edge = "5 1\n1 1 2 1\n2 2 3 0\n3 3 4 0\n4 2 3 1\n5 4 1 1\n# trailing comment\n";
    Loaded l = load({node, "", edge});
    ASSERT_EQ(l.mesh.edges.size(), 5u);
    EXPECT_EQ(l.mesh.edges[3].n[0], 1);
    EXPECT_EQ(l.mesh.edges[3].n[1], 2);
    EXPECT_EQ(l.mesh.edges[3].marker, 1);
    ASSERT_EQ(l.mesh.nodeEdges.size(), 4u);
    EXPECT_EQ(l.mesh.nodeEdges[0], (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(l.mesh.nodeEdges[1], (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(l.mesh.nodeEdges[2], (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(l.mesh.nodeEdges[3], (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(l.output, "######\n########\n" + summary(4, 5, 0));
}

TEST_F(MeshReader, EdgeEndsOutsideTheDeclaredNodesAreSkipped) {
    const char* node = "3 2 1 0\n0 0 0 0 0\n1 1 0 0 0\n2 1 1 0 0\n";
    Loaded l = load({node, "", "4 1\n0 0 1 1\n1 1 3 0\n2 -1 2 0\n3 2 0\n"});
    ASSERT_EQ(l.mesh.edges.size(), 1u);
    EXPECT_EQ(l.mesh.nodeEdges[0], (std::vector<int32_t>{0}));
    EXPECT_EQ(l.output, "#####\n###mesh file " + base + ".edge line 3: edge end 3 is no declared node, skipped\n#mesh file " +
                            base + ".edge line 4: edge end -1 is no declared node, skipped\n##\nmesh file " + base +
                            ".edge: 1 lines with too few numbers, skipped\n" + summary(3, 1, 0));
}

// Called directly with base 1 and no nodes: the end is reported after the shift (1 becomes 0), and
// even 0 is outside an empty node list.
TEST_F(MeshReader, EdgesWithoutNodeFileAreAllSkipped) {
    writeTextFile(base + ".edge", "1 1\n1 1 2 0\n");
    MeshLayer mesh;
    mesh.basePath = base;
    MessageCapture messages;
    readEdgeFile(mesh, 1);
    EXPECT_EQ(messages.text(),
              "##mesh file " + base + ".edge line 2: edge end 0 is no declared node, skipped\n#\n");
    EXPECT_TRUE(mesh.edges.empty());
}

// The poly header declares 0 nodes, so the nodes come from the node file; its segments use the
// same base 1 and keep their own markers, and they never add entries to edges.
TEST_F(MeshReader, PolySegmentsAfterItsOwnNodeHeader) {
    Loaded l = load({threeNodesFromOne, "", "", "0 2 1 1\n2 1\n1 1 2 5\n2 2 3 6\n1\n1 0.5 0.5\n"});
    ASSERT_EQ(l.mesh.segments.size(), 2u);
    EXPECT_EQ(l.mesh.segments[0].n[0], 0);
    EXPECT_EQ(l.mesh.segments[0].n[1], 1);
    EXPECT_EQ(l.mesh.segments[0].marker, 5);
    EXPECT_EQ(l.mesh.segments[1].n[1], 2);
    EXPECT_EQ(l.mesh.segments[1].marker, 6);
    EXPECT_TRUE(l.mesh.edges.empty());
}

TEST_F(MeshReader, BoundingBoxOfTheNodes) {
    Loaded l = load({"3 2 1 0\n0 -5 7 0 0\n1 12 -3 0 0\n2 4 30 0 0\n"});
    EXPECT_EQ(l.mesh.minX, -5);
    EXPECT_EQ(l.mesh.minY, -3);
    EXPECT_EQ(l.mesh.maxX, 12);
    EXPECT_EQ(l.mesh.maxY, 30);
}

// The running extremes start at +-1e8 and only move outwards past them.
TEST_F(MeshReader, BoundingBoxStartsAtPlusMinusOneE8) {
    Loaded l = load({"2 2 1 0\n0 2e8 -3e8 0 0\n1 3e8 -2e8 0 0\n"});
    EXPECT_EQ(l.mesh.minX, 1e8);
    EXPECT_EQ(l.mesh.maxX, 3e8);
    EXPECT_EQ(l.mesh.minY, -3e8);
    EXPECT_EQ(l.mesh.maxY, -1e8);
}

// 102 lines are read (header, 100 records, final empty line) but only 11 marks appear, so long
// files are not marked line by line.
TEST_F(MeshReader, ElevenMarksForOneHundredRecords) {
    std::string ele = "100 3 0\n";
    for (int k = 1; k <= 100; ++k) ele += std::to_string(k) + " 1 2 3\n";
    Loaded l = load({threeNodesFromOne, ele});
    EXPECT_EQ(l.mesh.triangles.size(), 100u);
    EXPECT_EQ(l.output, "#####\n" + std::string(11, '#') + "\n" + summary(3, 0, 100));
}

// The one empty line read still gets a mark, and a missing header is not reported.
TEST_F(MeshReader, EmptyFileHasNoHeaderAndNoMessage) {
    writeTextFile(base + ".ele", "");
    MeshLayer mesh;
    mesh.basePath = base;
    MessageCapture messages;
    readEleFile(mesh, 0);
    EXPECT_EQ(messages.text(), "#\n");
    EXPECT_TRUE(mesh.triangles.empty());
}

// No file is written; the reader prints the message and no marks.
TEST_F(MeshReader, UnopenableFileGetsMessage) {
    MeshLayer mesh;
    mesh.basePath = base;
    MessageCapture messages;
    readEleFile(mesh, 0);
    EXPECT_EQ(messages.text(), "unable to open .ele file " + base + ".ele\n");
}

// Words are split only at spaces, so "1\t2" is one word read as 1; a word that does not start with
// a plain decimal, such as "#", "inf" or "0x10", reads as 0, and values past double range become
// plus or minus HUGE_VAL.
TEST(SplitNumbers, WordsAtSpacesReadAsLeadingDecimals) {
    struct Case {
        const char* line;
        std::vector<double> numbers;
    };
    const Case cases[] = {
        {"", {}},
        {"    ", {}},
        {"  1   -2.5e1  ", {1, -25}},
        {"# comment", {0, 0}},
        {"1\t2 3", {1, 3}},
        {"12m .5 -.25 5.", {12, 0.5, -0.25, 5}},
        {"inf nan 0x10", {0, 0, 0}},
        {"1e400 -1e400", {HUGE_VAL, -HUGE_VAL}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitNumbers(c.line), c.numbers) << '"' << c.line << '"';
}

}  // namespace

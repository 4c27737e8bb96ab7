// Malformed mesh files, from the files through the reader and the geometry
// builder: what is kept, what is reported, and that nothing crashes.
// Classes already covered by tests/unit/readers_mesh_test.cpp (short node
// lines, node headers promising more, empty .ele, edge ends out of range,
// .edge without .node, impossible counts) are listed in
// tests/malformed/README.md and not repeated here.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "geometry/mesh_geometry.h"
#include "readers/mesh_reader.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

const char* const kNoFile = nullptr;
const char* const kFolder = "<folder>";  // the file's name is taken by a folder
const char* const kPipe = "<pipe>";      // the file's name is taken by a named pipe
const std::string kLongNodeLineText = "2 2 1 1\n1 0 0 0 1\n" + std::string((1 << 20) + 1, '7') + "\n2 1 1 1 1\n";
const char* const kLongNodeLine = kLongNodeLineText.c_str();

struct MeshCase {
    const char* name;
    const char* node;
    const char* ele;
    const char* edge;
    const char* poly;
    // Console lines without the '#' marks and the empty lines they end, BASE
    // standing for the base path.
    std::vector<std::string> console;
    std::function<void(const MeshLayer&, const MeshGeometry&)> check;
};

void PrintTo(const MeshCase& c, std::ostream* out) { *out << c.name; }

class MalformedMesh : public testing::TestWithParam<MeshCase> {};

void put(const std::string& path, const char* text) {
    if (text == kFolder) std::filesystem::create_directory(path);
    else if (text == kPipe) makeFifo(path);
    else if (text) writeTextFile(path, text);
}

std::vector<std::string> messageLines(const std::vector<std::string>& printed, const std::string& base) {
    std::vector<std::string> lines;
    for (std::string line : printed) {
        line.erase(0, line.find_first_not_of('#'));
        if (line.empty()) continue;
        for (size_t at; (at = line.find(base)) != std::string::npos;) line.replace(at, base.size(), "BASE");
        lines.push_back(line);
    }
    return lines;
}

TEST_P(MalformedMesh, ReadAndBuilt) {
    const MeshCase& c = GetParam();
    TempDir dir;
    const std::string base = dir.file("domain");
    put(base + ".node", c.node);
    put(base + ".ele", c.ele);
    put(base + ".edge", c.edge);
    put(base + ".poly", c.poly);

    MeshLayer mesh;
    mesh.basePath = base;
    mesh.name = "domain";
    MessageCapture messages;
    // A regression that opens a pipe of the family fails instead of hanging.
    const char* const files[] = {c.node, c.ele, c.edge, c.poly};
    const char* const extensions[] = {".node", ".ele", ".edge", ".poly"};
    std::string pipe = base + ".none";
    for (int k = 0; k < 4; ++k)
        if (files[k] == kPipe) pipe = base + extensions[k];
    EXPECT_TRUE(returnsWithin(30, pipe, [&] { loadMesh(mesh); }));
    const MeshGeometry g = computeMeshGeometry(mesh, mesh.minX, mesh.minY);
    const std::string output = messages.text();
    EXPECT_EQ(messageLines(messages.lines(), base), c.console) << output;
    EXPECT_FALSE(g.failed);
    c.check(mesh, g);
}

const char* const kThreeNodes = "3 2 1 1\n1 0 0 0 1\n2 10 0 1 1\n3 0 10 2 1\n";

std::string summary(int points, int lines, int triangles) {
    return "loaded mesh BASE: " + std::to_string(points) + " points " + std::to_string(lines) + " lines " +
           std::to_string(triangles) + " triangles";
}

void expectTriangle(const MeshTriangle& t, int32_t a, int32_t b, int32_t c) {
    EXPECT_EQ(t.n[0], a);
    EXPECT_EQ(t.n[1], b);
    EXPECT_EQ(t.n[2], c);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMesh,
    testing::Values(
        // Too few numbers in a line that is due: skipped, and counted in one
        // message per file, in every file of the family.
        MeshCase{"EleLineTooShort", kThreeNodes, "2 3 0\n1 1 2\n2 1 2 3", kNoFile, kNoFile,
                 {"mesh file BASE.ele: 1 lines with too few numbers, skipped", summary(3, 0, 1)},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     ASSERT_EQ(m.triangles.size(), 1u);
                     expectTriangle(m.triangles[0], 0, 1, 2);
                     EXPECT_EQ(g.triangleCount, 1);
                 }},
        MeshCase{"PolyLineTooShort", kThreeNodes, kNoFile, kNoFile, "0 2 1 1\n2 1\n1 1\n2 1 3 4",
                 {"mesh file BASE.poly: 1 lines with too few numbers, skipped", summary(3, 0, 0)},
                 [](const MeshLayer& m, const MeshGeometry&) {
                     ASSERT_EQ(m.segments.size(), 1u);
                     EXPECT_EQ(m.segments[0].n[1], 2);
                     EXPECT_EQ(m.segments[0].marker, 4);
                 }},
        // Empty files: no header, nothing declared, nothing to report.
        MeshCase{"EveryFileEmpty", "", "", "", "", {summary(0, 0, 0)},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     EXPECT_TRUE(m.nodes.empty() && m.triangles.empty() && m.edges.empty() && m.segments.empty());
                     EXPECT_TRUE(m.nodeEdges.empty());
                     // No node moves the running extremes from their start.
                     EXPECT_EQ(m.minX, 1e8);
                     EXPECT_EQ(m.maxY, -1e8);
                     EXPECT_EQ(g.triangleCount, 0);
                     EXPECT_TRUE(g.positions.empty());
                 }},
        // Triangles over an empty node file name no node: all left out of the geometry.
        MeshCase{"EmptyNodeFileWithTriangles", "", "1 3 0\n1 1 2 3\n", kNoFile, kNoFile,
                 {summary(0, 0, 1), "mesh domain: 1 triangles with invalid corners skipped"},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     EXPECT_EQ(m.triangles.size(), 1u);
                     EXPECT_EQ(g.triangleCount, 0);
                     EXPECT_TRUE(g.indices.empty());
                 }},
        // Headers promising more records than follow: the list stays short;
        // the empty line after the last line end is blank, no record.
        MeshCase{"HeadersPromiseMore", "9 2 1 1\n1 0 0 0 1\n2 10 0 1 1\n3 0 10 2 1", "5 3 0\n1 1 2 3\n",
                 "7 1\n1 1 2 0\n", "0 2 1 1\n4 1\n1 2 3 0\n", {summary(3, 1, 1)},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     EXPECT_EQ(m.nodes.size(), 3u);
                     EXPECT_EQ(m.nodeEdges.size(), 9u);  // one list per declared node
                     EXPECT_EQ(m.edges.size(), 1u);
                     EXPECT_EQ(m.segments.size(), 1u);
                     EXPECT_EQ(g.triangleCount, 1);
                 }},
        // Counts that are no numbers, negative or beyond int: nothing due, or everything there is.
        MeshCase{"HeaderCountsNotNumbersNegativeHuge", kThreeNodes, "many 3 0\n1 1 2 3\n", "-2 1\n1 1 2 0\n",
                 "0 2 1 1\n1e300 1\n1 1 2 5\n2 2 3 6",
                 {summary(3, 0, 0)},
                 [](const MeshLayer& m, const MeshGeometry&) {
                     EXPECT_TRUE(m.triangles.empty());
                     EXPECT_TRUE(m.edges.empty());
                     EXPECT_EQ(m.segments.size(), 2u);
                 }},
        // Node numbers are read only from the first node line (0 or not);
        // the others are not checked, and nodes are numbered by position.
        MeshCase{"NodeNumbersOutOfRange", "3 2 1 1\n-7 0 0 0 1\n99 10 0 1 1\n1e400 0 10 2 1\n",
                 "1 3 0\n1 1 2 3\n", kNoFile, kNoFile, {summary(3, 0, 1)},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     EXPECT_EQ(m.indexBase, 1);
                     EXPECT_EQ(m.nodes[2].y, 10);
                     EXPECT_EQ(g.triangleCount, 1);
                 }},
        // Corners outside the node list are kept by the reader (clamped to
        // int where they overflow) and left out by the geometry, with one line.
        MeshCase{"TriangleCornersOutOfRange", kThreeNodes,
                 "6 3 0\n1 0 1 2\n2 1 2 4\n3 1e400 1 2\n4 -1e400 1 2\n5 2147483648 2 3\n6 3 2 1\n", kNoFile,
                 kNoFile, {summary(3, 0, 6), "mesh domain: 5 triangles with invalid corners skipped", "negative z!"},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     ASSERT_EQ(m.triangles.size(), 6u);
                     expectTriangle(m.triangles[0], -1, 0, 1);
                     expectTriangle(m.triangles[1], 0, 1, 3);
                     EXPECT_EQ(m.triangles[2].n[0], INT32_MAX);
                     EXPECT_EQ(m.triangles[3].n[0], INT32_MIN);
                     EXPECT_EQ(m.triangles[4].n[0], INT32_MAX);
                     EXPECT_EQ(g.triangleCount, 1);
                     ASSERT_EQ(g.normals.size(), 9u);
                     EXPECT_GT(g.normals[2], 0.0f);  // the clockwise survivor is turned upwards
                 }},
        // Segment ends are not checked: the segments are never drawn.
        MeshCase{"SegmentEndsOutOfRange", kThreeNodes, kNoFile, kNoFile, "0 2 1 1\n2 1\n1 0 9 1\n2 -1e400 2 1\n",
                 {summary(3, 0, 0)},
                 [](const MeshLayer& m, const MeshGeometry&) {
                     ASSERT_EQ(m.segments.size(), 2u);
                     EXPECT_EQ(m.segments[0].n[0], -1);
                     EXPECT_EQ(m.segments[0].n[1], 8);
                     EXPECT_EQ(m.segments[1].n[0], INT32_MIN);
                 }},
        // Coordinates beyond double become infinite: built, with a normal
        // that has no direction (NaN), and no message.
        MeshCase{"CoordinatesOverflow", "3 2 1 1\n1 1e400 0 0 1\n2 10 -1e400 1 1\n3 0 10 1e999 1\n",
                 "1 3 0\n1 1 2 3\n", kNoFile, kNoFile, {summary(3, 0, 1)},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     EXPECT_EQ(m.maxX, HUGE_VAL);
                     EXPECT_EQ(m.minY, -HUGE_VAL);
                     ASSERT_EQ(g.triangleCount, 1);
                     EXPECT_TRUE(std::isnan(g.normals[2]));
                 }},
        // Words that are not numbers read as 0; nan and inf are no mesh numbers.
        MeshCase{"WordsThatAreNotNumbers", "3 2 1 1\n1 x 0 0 1\n2 10 nan inf 1\n3 0 10 2 m\n", "1 3 0\none 1 2 3\n",
                 kNoFile, kNoFile, {summary(3, 0, 1)},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     EXPECT_EQ(m.nodes[0].x, 0);
                     EXPECT_EQ(m.nodes[1].y, 0);
                     EXPECT_EQ(m.nodes[1].z, 0);
                     EXPECT_EQ(m.nodes[2].marker, 0);
                     EXPECT_EQ(g.triangleCount, 1);
                 }},
        // Triangle allows "#" comments anywhere: before the header, after it,
        // after numbers; blank lines too. None of them is a record (a comment
        // after the header was a node at (0, 0, 0) that made the numbering
        // 0-based; one before it left 0 nodes).
        MeshCase{"CommentsAndBlankLinesInEveryFile",
                 "# nodes of the domain\n\n3 2 1 1 # count dim attributes markers\n# x y z marker\n"
                 "1 0 0 0 1\n\n2 10 0 1 1 # east\n3 0 10 2 1\n",
                 "# triangles\n1 3 0\n# the only one\n1 1 2 3 # counter-clockwise\n",
                 "\n# edges\n1 1\n1 1 2 0 # south\n", "# poly\n0 2 1 1\n\n# segments\n1 1\n1 2 3 7\n",
                 {summary(3, 1, 1)},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     EXPECT_EQ(m.indexBase, 1);
                     ASSERT_EQ(m.nodes.size(), 3u);
                     EXPECT_EQ(m.nodes[2].y, 10);
                     EXPECT_EQ(m.nodes[2].z, 2);
                     ASSERT_EQ(m.triangles.size(), 1u);
                     expectTriangle(m.triangles[0], 0, 1, 2);
                     ASSERT_EQ(m.edges.size(), 1u);
                     ASSERT_EQ(m.segments.size(), 1u);
                     EXPECT_EQ(m.segments[0].marker, 7);
                     EXPECT_EQ(g.triangleCount, 1);
                 }},
        // A line beyond 1 MB ends the reading of its file with a message
        // naming file and line; what came before stays.
        MeshCase{"LineLongerThanOneMegabyte", kLongNodeLine, kNoFile, kNoFile, kNoFile,
                 {"mesh file BASE.node line 3: longer than 1 MB, the rest of the file is not read",
                  summary(1, 0, 0)},
                 [](const MeshLayer& m, const MeshGeometry&) { EXPECT_EQ(m.nodes.size(), 1u); }},
        // Pipes (and devices) in the family are refused by name, unopened:
        // an open would wait for a writer.
        MeshCase{"FilesThatArePipes", kThreeNodes, kPipe, kNoFile, kNoFile,
                 {"file BASE.ele is no regular file: not opened", summary(3, 0, 0)},
                 [](const MeshLayer& m, const MeshGeometry&) { EXPECT_TRUE(m.triangles.empty()); }},
        // A name of the family taken by a folder counts as a missing file.
        MeshCase{"FilesThatAreFolders", kThreeNodes, kFolder, kFolder, kFolder, {summary(3, 0, 0)},
                 [](const MeshLayer& m, const MeshGeometry& g) {
                     EXPECT_TRUE(m.triangles.empty());
                     EXPECT_EQ(g.triangleCount, 0);
                 }}),
    [](const testing::TestParamInfo<MeshCase>& info) { return info.param.name; });

#if !defined(__SANITIZE_ADDRESS__)
// Child side: caps the address space 128 MB above the current use, loads the
// mesh and exits 0 when that worked.
[[noreturn]] void loadUnderCap(const std::string& base) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t cap = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{128} << 20);
    const rlimit limit = {cap, cap};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
    if (!std::freopen("/dev/null", "w", stdout)) std::exit(4);
    MeshLayer mesh;
    mesh.basePath = base;
    loadMesh(mesh);
    std::exit(mesh.nodes.size() == 1 ? 0 : 5);
}
#endif

// A node header declaring 2^31 - 1 nodes over a file of one node and 16 MB
// of blanks: reading it must not claim memory far beyond the file. Run in a
// child whose address space is capped 128 MB above what it already uses, so an
// allocation that grows with the declared count fails there (as it would on a
// smaller machine with a larger file) instead of taking this machine's memory.
TEST(MalformedMeshDeathTest, HeaderCountBeyondTheFileClaimsNoMemoryBeyondIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: no address-space cap";
#else
    TempDir dir;
    const std::string base = dir.file("big");
    {
        std::ofstream node(base + ".node", std::ios::binary);
        node << "2147483647 2 1 1\n1 0 0 0 1\n" << std::string(16 << 20, ' ') << "\n";
    }
    EXPECT_EXIT(loadUnderCap(base), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace

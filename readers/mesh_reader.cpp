#include "readers/mesh_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

// Truncation towards zero that stays defined for NaN and out-of-range values.
static int32_t truncatedInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

static bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Longest leading decimal number (sign, digits, fraction, exponent) after
// leading white space; 0 when the text does not start with one.
static double leadingDecimal(const char* p, const char* end) {
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    const char* start = p;
    if (p < end && *p == '+') start = ++p;
    else if (p < end && *p == '-') ++p;
    // Only digits or a point may follow the sign: no inf, nan or hex forms.
    if (p >= end || !(isDigit(*p) || (*p == '.' && p + 1 < end && isDigit(p[1])))) return 0.0;
    double value = 0.0;
    auto [stop, error] = std::from_chars(start, end, value);
    if (error == std::errc::result_out_of_range)  // overflow to infinity, underflow to 0
        return std::strtod(std::string(start, stop).c_str(), nullptr);
    return error == std::errc() ? value : 0.0;
}

static void parseNumbers(const std::string& line, std::vector<double>& numbers) {
    numbers.clear();
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
        while (p < end && *p == ' ') ++p;
        const char* word = p;
        while (p < end && *p != ' ') ++p;
        if (p > word) numbers.push_back(leadingDecimal(word, p));
    }
}

std::vector<double> splitNumbers(std::string line) {
    std::vector<double> numbers;
    parseNumbers(line, numbers);
    return numbers;
}

// The same test as the scene file's: a folder opens under Linux but cannot be read.
static bool canOpen(const std::string& fileName) {
    FILE* file = std::fopen(fileName.c_str(), "r");
    if (!file) return false;
    std::fgetc(file);
    bool readable = !std::ferror(file);
    std::fclose(file);
    return readable;
}

static void reportShortLine(const std::string& fileName, int64_t lineNumber) {
    std::printf("mesh file %s line %lld: too few numbers, skipped\n", fileName.c_str(),
                static_cast<long long>(lineNumber));
}

// The loop all four files share: a "#" about every tenth of the records, then
// onLine(line number from 1, numbers of the line) for every line up to and
// including the one read at end of file. recordCount is the header's count
// once onLine has set it.
template <class OnLine>
static void readLines(const std::string& fileName, const char* extension, const int32_t& recordCount,
                      OnLine onLine) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        std::printf("unable to open %s file %s\n", extension, fileName.c_str());
        return;
    }
    std::string line;
    std::vector<double> numbers;
    int64_t lineNumber = 0;
    do {
        if (lineNumber % std::max(recordCount / 10, 1) == 0) {
            std::printf("#");
            std::fflush(stdout);
        }
        ++lineNumber;
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        parseNumbers(line, numbers);
        onLine(lineNumber, numbers);
    } while (in.good());
    std::printf("\n");
}

// Count of a header line; a header without a number declares nothing.
static int32_t headerCount(const std::string& fileName, int64_t lineNumber, const std::vector<double>& numbers) {
    if (numbers.empty()) {
        reportShortLine(fileName, lineNumber);
        return 0;
    }
    return truncatedInt(numbers[0]);
}

// One edge list per declared node. A node line holds at least five numbers
// and their separators, ten bytes, so a large count beyond file size / 10 is no
// node count and may not claim memory; small counts cost nothing and stay.
static void createNodeEdges(MeshLayer& mesh, const std::string& fileName, int32_t declared) {
    std::error_code error;
    uintmax_t bytes = std::filesystem::file_size(fileName, error);
    uintmax_t limit = std::max<uintmax_t>(error ? 0 : bytes / 10 + 1, 65536);
    uintmax_t lists = static_cast<uintmax_t>(std::max(declared, 0));
    if (lists > limit) {
        std::printf("mesh file %s: %d nodes declared, more than the file can hold\n", fileName.c_str(),
                    declared);
        lists = limit;
    }
    try {
        mesh.nodeEdges.assign(lists, {});
    } catch (const std::bad_alloc&) {
        // Without the lists every edge end counts as undeclared and is skipped.
        mesh.nodeEdges.clear();
        std::printf("mesh file %s: no memory for %d node edge lists\n", fileName.c_str(), declared);
    }
}

void readNodeFile(MeshLayer& mesh) {
    const std::string fileName = mesh.basePath + ".node";
    int32_t count = 10;
    double minX = 1e8, minY = 1e8, maxX = -1e8, maxY = -1e8;
    readLines(fileName, ".node", count, [&](int64_t lineNumber, const std::vector<double>& v) {
        if (lineNumber == 1) {
            count = headerCount(fileName, lineNumber, v);
            createNodeEdges(mesh, fileName, count);
            return;
        }
        // The first node is kept whatever the header says.
        if (lineNumber > 2 && static_cast<int64_t>(mesh.nodes.size()) >= count) return;
        if (v.size() < 5) return reportShortLine(fileName, lineNumber);
        if (lineNumber == 2) mesh.indexBase = v[0] != 0 ? 1 : 0;
        mesh.nodes.push_back({v[1], v[2], v[3], truncatedInt(v[4])});
        if (v[1] < minX) minX = v[1];
        if (v[2] < minY) minY = v[2];
        if (v[1] > maxX) maxX = v[1];
        if (v[2] > maxY) maxY = v[2];
    });
    mesh.minX = minX;
    mesh.minY = minY;
    mesh.maxX = maxX;
    mesh.maxY = maxY;
}

void readEleFile(MeshLayer& mesh, int indexBase) {
    const std::string fileName = mesh.basePath + ".ele";
    int32_t count = 10;
    readLines(fileName, ".ele", count, [&](int64_t lineNumber, const std::vector<double>& v) {
        if (lineNumber == 1) {
            count = headerCount(fileName, lineNumber, v);
            return;
        }
        if (static_cast<int64_t>(mesh.triangles.size()) >= count) return;
        if (v.size() < 4) return reportShortLine(fileName, lineNumber);
        // Corners are kept as read; the geometry builder rejects invalid ones.
        mesh.triangles.push_back(
            {{truncatedInt(v[1] - indexBase), truncatedInt(v[2] - indexBase), truncatedInt(v[3] - indexBase)}});
    });
}

void readEdgeFile(MeshLayer& mesh, int indexBase) {
    const std::string fileName = mesh.basePath + ".edge";
    int32_t count = 10;
    readLines(fileName, ".edge", count, [&](int64_t lineNumber, const std::vector<double>& v) {
        if (lineNumber == 1) {
            count = headerCount(fileName, lineNumber, v);
            return;
        }
        if (static_cast<int64_t>(mesh.edges.size()) >= count) return;
        if (v.size() < 4) return reportShortLine(fileName, lineNumber);
        MeshEdge edge{{truncatedInt(v[1] - indexBase), truncatedInt(v[2] - indexBase)}, truncatedInt(v[3])};
        int64_t declaredNodes = static_cast<int64_t>(mesh.nodeEdges.size());
        for (int32_t end : edge.n) {
            if (end < 0 || end >= declaredNodes) {
                std::printf("mesh file %s line %lld: edge end %d is no declared node, skipped\n",
                            fileName.c_str(), static_cast<long long>(lineNumber), end);
                return;
            }
        }
        int32_t position = static_cast<int32_t>(mesh.edges.size());
        mesh.edges.push_back(edge);
        mesh.nodeEdges[edge.n[0]].push_back(position);
        mesh.nodeEdges[edge.n[1]].push_back(position);
    });
}

void readPolyFile(MeshLayer& mesh, int indexBase) {
    const std::string fileName = mesh.basePath + ".poly";
    int32_t count = 10;
    // Line 1 is the file's own node header: the nodes come from the .node file.
    readLines(fileName, ".poly", count, [&](int64_t lineNumber, const std::vector<double>& v) {
        if (lineNumber == 1) return;
        if (lineNumber == 2) {
            count = headerCount(fileName, lineNumber, v);
            return;
        }
        if (static_cast<int64_t>(mesh.segments.size()) >= count) return;
        if (v.size() < 4) return reportShortLine(fileName, lineNumber);
        mesh.segments.push_back(
            {{truncatedInt(v[1] - indexBase), truncatedInt(v[2] - indexBase)}, truncatedInt(v[3])});
    });
}

void loadMesh(MeshLayer& mesh) {
    if (canOpen(mesh.basePath + ".node")) readNodeFile(mesh);
    if (canOpen(mesh.basePath + ".ele")) readEleFile(mesh, mesh.indexBase);
    if (canOpen(mesh.basePath + ".edge")) readEdgeFile(mesh, mesh.indexBase);
    if (canOpen(mesh.basePath + ".poly")) readPolyFile(mesh, mesh.indexBase);
    std::printf("loaded mesh %s: %d points %d lines %d triangles\n", mesh.basePath.c_str(),
                static_cast<int>(mesh.nodes.size()), static_cast<int>(mesh.edges.size()),
                static_cast<int>(mesh.triangles.size()));
}

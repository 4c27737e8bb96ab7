#include "readers/mesh_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "model/numbers.h"
#include "model/bounded_lines.h"
#include "model/file_checks.h"
#include "model/messages.h"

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
    return decimalPrefix(start, end);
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

// Blank after its comment is cut: Triangle allows "#" comments anywhere.
static bool cutComment(std::string& line) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    for (char c : line)
        if (!(c == ' ' || (c >= '\t' && c <= '\r'))) return false;
    return true;
}

// The loop all four files share: a "#" about every tenth of the records, then
// onLine(line number from 1, data line number from 0, numbers of the line)
// for every line that is not blank or a comment; data line 0 is the header.
// onLine returns false for a line with too few numbers: such lines are
// counted and reported once per file. recordCount is the header's count once
// onLine has set it. A line longer than 1 MB ends the reading of the file.
template <class OnLine>
static void readLines(const std::string& fileName, const char* extension, const int32_t& recordCount,
                      OnLine onLine) {
    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) {
        emitMessage(MessageKind::Problem, "unable to open %s file %s\n", extension, fileName.c_str());
        return;
    }
    std::string line;
    std::vector<double> numbers;
    int64_t lineNumber = 0, dataLine = 0, shortLines = 0;
    for (;;) {
        if (lineNumber % std::max(recordCount / 10, 1) == 0) {
            emitMessage(MessageKind::Note, "#");
        }
        ++lineNumber;
        LineEnd end = readBoundedLine(file, line);
        if (end == LineEnd::tooLong) {
            emitMessage(MessageKind::Problem,
                        "\nmesh file %s line %lld: longer than 1 MB, the rest of the file is not read",
                        fileName.c_str(), static_cast<long long>(lineNumber));
            break;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!cutComment(line)) {
            parseNumbers(line, numbers);
            if (!onLine(lineNumber, dataLine++, numbers)) ++shortLines;
        }
        if (end != LineEnd::newline) break;
    }
    std::fclose(file);
    emitMessage(MessageKind::Note, "\n");
    if (shortLines > 0)
        emitMessage(MessageKind::Problem, "mesh file %s: %lld lines with too few numbers, skipped\n", fileName.c_str(),
                    static_cast<long long>(shortLines));
}

// Count of a header line.
static int32_t headerCount(const std::vector<double>& numbers) { return truncatedInt(numbers[0]); }

// One edge list per declared node. A node line holds at least three numbers
// and their separators, six bytes, so a large count beyond file size / 6 is no
// node count and may not claim memory; small counts cost nothing and stay.
static void createNodeEdges(MeshLayer& mesh, const std::string& fileName, int32_t declared) {
    std::error_code error;
    uintmax_t bytes = std::filesystem::file_size(fileName, error);
    uintmax_t limit = std::max<uintmax_t>(error ? 0 : bytes / 6 + 1, 65536);
    uintmax_t lists = static_cast<uintmax_t>(std::max(declared, 0));
    if (lists > limit) {
        emitMessage(MessageKind::Problem, "mesh file %s: %d nodes declared, more than the file can hold\n",
                    fileName.c_str(), declared);
        lists = limit;
    }
    try {
        mesh.nodeEdges.assign(lists, {});
    } catch (const std::bad_alloc&) {
        // Without the lists every edge end counts as undeclared and is skipped.
        mesh.nodeEdges.clear();
        emitMessage(MessageKind::Problem, "mesh file %s: no memory for %d node edge lists\n", fileName.c_str(),
                    declared);
    }
}

// Numbers of a node line as its header declares them: number, coordinates,
// attributes (the first is z), boundary markers (0 or 1). A header of the
// count alone declares 2 1 1, the layout this reader always took.
struct NodeLayout {
    int64_t coordinates = 2;
    int64_t attributes = 1;
    int64_t markers = 1;
    size_t numbers() const { return static_cast<size_t>(1 + coordinates + attributes + markers); }
};

static NodeLayout nodeLayoutOf(const std::vector<double>& header) {
    NodeLayout layout;
    // x and y are always read; counts beyond int are no layout a line can meet.
    if (header.size() > 1) layout.coordinates = std::max(truncatedInt(header[1]), 2);
    if (header.size() > 2) layout.attributes = std::max(truncatedInt(header[2]), 0);
    if (header.size() > 3) layout.markers = truncatedInt(header[3]) >= 1 ? 1 : 0;
    return layout;
}

void readNodeFile(MeshLayer& mesh) {
    const std::string fileName = mesh.basePath + ".node";
    int32_t count = 10;
    NodeLayout layout;
    double minX = 1e8, minY = 1e8, maxX = -1e8, maxY = -1e8;
    readLines(fileName, ".node", count, [&](int64_t, int64_t dataLine, const std::vector<double>& v) {
        if (dataLine == 0) {
            count = headerCount(v);
            layout = nodeLayoutOf(v);
            createNodeEdges(mesh, fileName, count);
            return true;
        }
        // The first node is kept whatever the header says.
        if (dataLine > 1 && static_cast<int64_t>(mesh.nodes.size()) >= count) return true;
        if (v.size() < layout.numbers()) return false;
        if (dataLine == 1) mesh.indexBase = v[0] != 0 ? 1 : 0;
        const size_t firstAttribute = static_cast<size_t>(1 + layout.coordinates);
        const double z = layout.attributes > 0 ? v[firstAttribute] : 0.0;
        const int32_t marker =
            layout.markers > 0 ? truncatedInt(v[firstAttribute + static_cast<size_t>(layout.attributes)]) : 0;
        mesh.nodes.push_back({v[1], v[2], z, marker});
        if (v[1] < minX) minX = v[1];
        if (v[2] < minY) minY = v[2];
        if (v[1] > maxX) maxX = v[1];
        if (v[2] > maxY) maxY = v[2];
        return true;
    });
    mesh.minX = minX;
    mesh.minY = minY;
    mesh.maxX = maxX;
    mesh.maxY = maxY;
}

void readEleFile(MeshLayer& mesh, int indexBase) {
    const std::string fileName = mesh.basePath + ".ele";
    int32_t count = 10;
    readLines(fileName, ".ele", count, [&](int64_t, int64_t dataLine, const std::vector<double>& v) {
        if (dataLine == 0) {
            count = headerCount(v);
            return true;
        }
        if (static_cast<int64_t>(mesh.triangles.size()) >= count) return true;
        if (v.size() < 4) return false;
        // Corners are kept as read; the geometry builder rejects invalid ones.
        mesh.triangles.push_back(
            {{truncatedInt(v[1] - indexBase), truncatedInt(v[2] - indexBase), truncatedInt(v[3] - indexBase)}});
        return true;
    });
}

void readEdgeFile(MeshLayer& mesh, int indexBase) {
    const std::string fileName = mesh.basePath + ".edge";
    int32_t count = 10;
    readLines(fileName, ".edge", count, [&](int64_t lineNumber, int64_t dataLine, const std::vector<double>& v) {
        if (dataLine == 0) {
            count = headerCount(v);
            return true;
        }
        if (static_cast<int64_t>(mesh.edges.size()) >= count) return true;
        if (v.size() < 4) return false;
        MeshEdge edge{{truncatedInt(v[1] - indexBase), truncatedInt(v[2] - indexBase)}, truncatedInt(v[3])};
        int64_t declaredNodes = static_cast<int64_t>(mesh.nodeEdges.size());
        for (int32_t end : edge.n) {
            if (end < 0 || end >= declaredNodes) {
                emitMessage(MessageKind::Problem, "mesh file %s line %lld: edge end %d is no declared node, skipped\n",
                            fileName.c_str(), static_cast<long long>(lineNumber), end);
                return true;
            }
        }
        int32_t position = static_cast<int32_t>(mesh.edges.size());
        mesh.edges.push_back(edge);
        mesh.nodeEdges[edge.n[0]].push_back(position);
        mesh.nodeEdges[edge.n[1]].push_back(position);
        return true;
    });
}

void readPolyFile(MeshLayer& mesh, int indexBase) {
    const std::string fileName = mesh.basePath + ".poly";
    int32_t count = 10;
    // The first data line is the file's own node header: the nodes come from the .node file.
    readLines(fileName, ".poly", count, [&](int64_t, int64_t dataLine, const std::vector<double>& v) {
        if (dataLine == 0) return true;
        if (dataLine == 1) {
            count = headerCount(v);
            return true;
        }
        if (static_cast<int64_t>(mesh.segments.size()) >= count) return true;
        if (v.size() < 4) return false;
        mesh.segments.push_back(
            {{truncatedInt(v[1] - indexBase), truncatedInt(v[2] - indexBase)}, truncatedInt(v[3])});
        return true;
    });
}

// A file of the family is read when it is a readable regular file; a pipe or
// device is refused with a message before it is opened.
static bool readable(const std::string& fileName) {
    return !refuseSpecialFile(fileName) && fileExists(fileName);
}

void loadMesh(MeshLayer& mesh) {
    if (readable(mesh.basePath + ".node")) readNodeFile(mesh);
    if (readable(mesh.basePath + ".ele")) readEleFile(mesh, mesh.indexBase);
    if (readable(mesh.basePath + ".edge")) readEdgeFile(mesh, mesh.indexBase);
    if (readable(mesh.basePath + ".poly")) readPolyFile(mesh, mesh.indexBase);
    emitMessage(MessageKind::Note, "loaded mesh %s: %d points %d lines %d triangles\n", mesh.basePath.c_str(),
                static_cast<int>(mesh.nodes.size()), static_cast<int>(mesh.edges.size()),
                static_cast<int>(mesh.triangles.size()));
}

#include "scene/scene_parser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/file_checks.h"
#include "app/scene_state.h"
#include "readers/mesh_reader.h"
#include "readers/raster_reader.h"
#include "readers/vector_reader.h"
#include "scene/scene_lines.h"

using Words = std::vector<std::string>;

static const char* skipSpace(const char* p, const char* end) {
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    return p;
}

double numberOf(const std::string& word) {
    const char* end = word.data() + word.size();
    const char* start = skipSpace(word.data(), end);
    // from_chars reads decimal numbers, inf and nan, but no hex forms; it
    // takes no '+' of its own.
    if (start < end && *start == '+') {
        ++start;
        if (start < end && (*start == '-' || *start == '+')) return 0.0;
    }
    double value = 0.0;
    auto [stop, error] = std::from_chars(start, end, value);
    if (error == std::errc::result_out_of_range)  // overflow to infinity, underflow to 0
        return std::strtod(std::string(start, stop).c_str(), nullptr);
    return error == std::errc() ? value : 0.0;
}

uint32_t sampleStepOf(const std::string& word) {
    const char* end = word.data() + word.size();
    const char* p = skipSpace(word.data(), end);
    bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    uint64_t step = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        step = step * 10 + static_cast<uint64_t>(*p - '0');
        if (step > UINT32_MAX) step = UINT32_MAX;  // saturate; never wraps
    }
    // Used as a divisor: no step, or one below 1, means every cell.
    if (negative || step == 0) return 1;
    return static_cast<uint32_t>(step);
}

float colorComponent(const std::string& word) {
    double v = numberOf(word);
    if (std::isnan(v) || v >= 255) v = 255;
    if (v < 0) v = 0;
    return static_cast<float>(v / 255);
}

double angleOf(const std::string& word) {
    // An infinite or NaN angle stays NaN: the view is then undefined, as written.
    return std::fmod(numberOf(word), 360.0);
}

int windowSizeOf(const std::string& word) {
    double v = numberOf(word);
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(v);
}

static Color colorOf(const Words& words, size_t first) {
    return {colorComponent(words[first]), colorComponent(words[first + 1]), colorComponent(words[first + 2])};
}

static void addGrid(const Words& words) {
    GridLayer created;
    if (words.size() >= 6) created.add = words[5] == "add";
    gridLayers.push_back(created);
    GridLayer& grid = gridLayers.back();
    grid.path = words[1];
    grid.name = fileNameOf(grid.path);
    grid.color = colorOf(words, 2);
    if (refuseSpecialFile(grid.path)) {
        removeLast(gridLayers);
    } else if (fileExists(grid.path)) {
        readGridRaster(grid.path, grid.values, grid.width, grid.height, grid.cellSize, grid.xll, grid.yll,
                       grid.noData);
    } else {
        std::printf("file %s does not exist\n", grid.path.c_str());
        removeLast(gridLayers);
    }
}

static void addTifDir(const Words& words, TifDirSource& working) {
    working.folder = words[1];
    working.color = colorOf(words, 2);
    // "add" and the threshold carry over to later tif_dir lines.
    if (words.size() >= 6 && words[5] == "add") working.add = true;
    if (words.size() >= 7) working.threshold = numberOf(words[6]);
    tifDirSources.push_back(working);
}

static void addMesh(const Words& words) {
    MeshLayer mesh;
    mesh.basePath = words[1];
    mesh.name = fileNameOf(mesh.basePath);
    mesh.color = colorOf(words, 2);
    if (refuseSpecialFile(mesh.basePath + ".node") || !fileExists(mesh.basePath + ".node")) return;
    loadMesh(mesh);
    meshLayers.push_back(std::move(mesh));
}

static void addVector(const Words& words) {
    VectorLayer layer;
    layer.path = words[1];
    layer.name = fileNameOf(layer.path);
    layer.color = colorOf(words, 2);
    if (refuseSpecialFile(layer.path) || !fileExists(layer.path)) return;
    readVectorFile(layer.path, layer);
    vectorLayers.push_back(std::move(layer));
}

// Placement of one raster of a vector field; all 0 when it cannot be read.
struct RasterPlace {
    int32_t width = 0, height = 0;
    double cellSize = 0, xll = 0, yll = 0, noData = 0;
};

static bool samePlace(const RasterPlace& a, const RasterPlace& b) {
    return a.width == b.width && a.height == b.height && a.cellSize == b.cellSize && a.xll == b.xll &&
           a.yll == b.yll && sameNoData(a.noData, b.noData);
}

static void addVectorField(const Words& words) {
    VectorFieldLayer created;
    created.baseFile = words[1];
    created.uFile = words[2];
    created.vFile = words[3];
    created.sampleStep = sampleStepOf(words[4]);
    created.color = colorOf(words, 5);
    vectorFieldLayers.push_back(created);
    VectorFieldLayer& field = vectorFieldLayers.back();

    if (refuseSpecialFile(field.uFile) || refuseSpecialFile(field.vFile) || refuseSpecialFile(field.baseFile)) {
        removeLast(vectorFieldLayers);
        return;
    }
    if (!fileExists(field.uFile) || !fileExists(field.vFile) || !fileExists(field.baseFile)) {
        std::printf("file missing file(s) for vector field\n");
        removeLast(vectorFieldLayers);
        return;
    }
    RasterPlace u, v, base;
    readGridRaster(field.uFile, field.uValues, u.width, u.height, u.cellSize, u.xll, u.yll, u.noData);
    readGridRaster(field.vFile, field.vValues, v.width, v.height, v.cellSize, v.xll, v.yll, v.noData);
    readGridRaster(field.baseFile, field.baseValues, base.width, base.height, base.cellSize, base.xll,
                   base.yll, base.noData);
    if (!samePlace(v, u) || !samePlace(base, u)) {
        std::printf("incompatible grids in vectorfield!\n");
        removeLast(vectorFieldLayers);
        return;
    }
    field.height = u.height;
    field.width = u.width;
    field.xll = u.xll;
    field.yll = u.yll;
    field.cellSize = u.cellSize;
    field.noData = u.noData;
}

void parseSceneFile(std::string path, double& startX, double& startY, double& startZ) {
    parseSceneLines(readSceneLines(path), startX, startY, startZ);
}

void parseSceneLines(const std::vector<std::string>& lines, double& startX, double& startY, double& startZ) {
    TifDirSource tifDir;
    for (const std::string& line : lines) {
        Words words = splitWords(line);
        if (words.empty()) continue;
        const std::string& keyword = words[0];
        size_t count = words.size();
        if (keyword == "out_dir") {
            if (count >= 2) outDirs.push_back(words[1]);
        } else if (keyword == "pos") {
            if (count >= 4) {
                startX = numberOf(words[1]);
                startY = numberOf(words[2]);
                startZ = numberOf(words[3]);
            }
        } else if (keyword == "angles") {
            if (count >= 3) {
                heading = angleOf(words[1]);
                pitch = angleOf(words[2]);
            }
        } else if (keyword == "tilesize") {
            if (count >= 2) tileSize = windowSizeOf(words[1]);
        } else if (keyword == "vector_field") {
            if (count >= 8) addVectorField(words);
        } else if (keyword == "mesh") {
            if (count >= 5) addMesh(words);
        } else if (keyword == "vector") {
            if (count >= 5) addVector(words);
        } else if (keyword == "tif_dir") {
            if (count >= 5) addTifDir(words, tifDir);
        } else if (keyword == "grid") {
            if (count >= 5) addGrid(words);
        }
    }
}

/*
 * Builds a SceneDescription from numbered scene lines in one pass. Each line is split into words.
 * Style keywords go to parseStyleLine and land on the style of the layer pushed last so far. Every
 * other line is checked by lineProblem, then dispatched on its keyword to set a view field or
 * append a layer record. Single settings keep the value of the last line that sets them, while
 * layers, out_dir lines and messages pile up in file order. One working TifDirSource lives through
 * the whole pass, so tif_dir options reach later tif_dir lines.
 */
#include "scene/scene_parser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/numbers.h"
#include "model/lod_settings.h"
#include "model/view_angles.h"
#include "scene/scene_time_line.h"
#include "model/mesh_result_layer.h"
#include "scene/scene_lines.h"
#include "scene/scene_style.h"
#include "scene/scene_words.h"
#include "model/messages.h"

using Words = std::vector<std::string>;

// Precondition: words[first] to words[first + 2] exist. Callers rely on the wordsNeeded counts:
// grid needs 5 words, so its colour is words 2..4.
static Color colorOf(const Words& words, size_t first) {
    return {colorComponent(words[first]), colorComponent(words[first + 1]), colorComponent(words[first + 2])};
}

static GridLayer gridEntry(const Words& words) {
    GridLayer grid;
    // Word 6 is read as a threshold only when word 5 is 'add'; otherwise it has no effect.
    if (words.size() >= 6) grid.add = words[5] == "add";
    if (grid.add && words.size() >= 7) grid.addThreshold = numberOf(words[6]);
    grid.path = words[1];
    grid.name = fileNameOf(grid.path);
    grid.color = colorOf(words, 2);
    return grid;
}

// "add" and the threshold carry over to later tif_dir lines through working.
static TifDirSource tifDirEntry(const Words& words, TifDirSource& working) {
    // Folder and colour are replaced each time. add can only be switched on, never off, and word 6
    // sets the threshold even without 'add'. A copy is returned, so a later style line changes the
    // layer in the scene and not working.
    working.folder = words[1];
    working.color = colorOf(words, 2);
    if (words.size() >= 6 && words[5] == "add") working.add = true;
    if (words.size() >= 7) working.threshold = numberOf(words[6]);
    return working;
}

static MeshLayer meshEntry(const Words& words) {
    MeshLayer mesh;
    mesh.basePath = words[1];
    mesh.name = fileNameOf(mesh.basePath);
    mesh.color = colorOf(words, 2);
    return mesh;
}

// A mesh result is a mesh layer that starts as a lit surface; the file is
// opened at loading.
static MeshLayer meshResultEntry(const Words& words) {
    MeshLayer mesh;
    mesh.basePath = words[1];
    mesh.name = fileNameOf(mesh.basePath) + " " + words[2];
    // The quantity takes word 2, which moves the colour to words 3..5; the threshold is word 6,
    // read without any 'add'. For example, 'mesh_result a/m.dat depth 1 0 0' is named 'm.dat
    // depth'.
    mesh.color = colorOf(words, 3);
    mesh.displayMode = 3;
    mesh.showWireframe = false;
    mesh.showSurface = true;
    auto source = std::make_shared<MeshResultSource>();
    source->path = words[1];
    source->quantityName = words[2];
    if (words.size() >= 7) source->threshold = numberOf(words[6]);
    mesh.result = std::move(source);
    return mesh;
}

static VectorLayer vectorEntry(const Words& words) {
    VectorLayer layer;
    layer.path = words[1];
    layer.name = fileNameOf(layer.path);
    layer.color = colorOf(words, 2);
    return layer;
}

static VectorFieldLayer vectorFieldEntry(const Words& words) {
    VectorFieldLayer field;
    field.baseFile = words[1];
    field.uFile = words[2];
    field.vFile = words[3];
    field.sampleStep = sampleStepOf(words[4]);
    field.color = colorOf(words, 5);
    return field;
}

// The u and v words name folders; their files are listed at loading.
static VectorFieldLayer vectorFieldSeriesEntry(const Words& words) {
    VectorFieldLayer field = vectorFieldEntry(words);
    field.uFolder = field.uFile;
    field.vFolder = field.vFile;
    return field;
}

namespace {

StyleTarget targetOf(const SceneDescription& scene) {
    if (scene.layers.empty()) return StyleTarget::None;
    // Indices follow the alternative order of SceneLayerEntry. A mesh with a result is a target of
    // its own, and a vector_field_series record counts as a plain vector field here.
    switch (scene.layers.back().index()) {
        case 0: return StyleTarget::Grid;
        case 1: return std::get<MeshLayer>(scene.layers.back()).result ? StyleTarget::MeshResult : StyleTarget::Mesh;
        case 2: return StyleTarget::Vector;
        case 3: return StyleTarget::VectorField;
        default: return StyleTarget::TifDir;
    }
}

LayerStyle& lastStyle(SceneDescription& scene) {
    // Precondition: layers is not empty. Every alternative of the variant needs a style member for
    // this visit to compile.
    return std::visit([](auto& record) -> LayerStyle& { return record.style; }, scene.layers.back());
}

void applyStyleLine(SceneDescription& scene, const StyleLine& line) {
    switch (line.kind) {
        case StyleKind::Light:
            scene.lightGiven = true;
            scene.lightAzimuth = line.azimuth;
            scene.lightAltitude = line.altitude;
            return;
        case StyleKind::Exaggerate: scene.exaggeration = line.exaggeration; return;
        default: break;
    }
    // Only ramp, label, mode and arrows get here. parseStyleLine refuses them when targetOf gave
    // None, so a last layer exists.
    LayerStyle& style = lastStyle(scene);
    switch (line.kind) {
        case StyleKind::Ramp:
            style.hasRamp = true;
            style.rampName = line.rampName;
            style.rampFile = line.rampFile;
            // Any RampRange other than Fixed or Series becomes Auto. min and max are copied for
            // every range, not only Fixed.
            style.range = line.range == RampRange::Fixed    ? StyleRange::Fixed
                          : line.range == RampRange::Series ? StyleRange::Series
                                                            : StyleRange::Auto;
            style.min = line.min;
            style.max = line.max;
            style.lineNumber = line.lineNumber;
            break;
        case StyleKind::Label: style.label = line.label; break;
        case StyleKind::Mode: style.startMode = line.mode; break;
        case StyleKind::Arrows: style.arrowScale = line.arrowScale; break;
        default: break;
    }
}

void styleLine(SceneDescription& scene, const std::string& line, int lineNumber) {
    StyleResult result = parseStyleLine(line, lineNumber, targetOf(scene));
    if (!result.line) {
        emitMessage(MessageKind::Problem, "%s\n", result.error.c_str());
        scene.messages.push_back(result.error);
        return;
    }
    // Any accepted line marks the scene styled, light and exaggerate included, even one that also
    // has a note about ignored words.
    scene.styled = true;
    applyStyleLine(scene, *result.line);
    // A note does not undo the line; it was already applied above.
    if (!result.note.empty()) {
        emitMessage(MessageKind::Problem, "%s\n", result.note.c_str());
        scene.messages.push_back(result.note);
    }
}

}  // namespace

SceneDescription parseSceneFile(const std::string& path) {
    // An unreadable file gives no lines, so the result is a default SceneDescription after
    // readNumberedSceneLines has printed its message.
    return parseSceneLines(readNumberedSceneLines(path));
}

// Words a layer or view line needs; 0 for a keyword the scene does not know.
static size_t wordsNeeded(const std::string& keyword) {
    static const struct {
        const char* keyword;
        size_t words;
    } needs[] = {{"out_dir", 2}, {"pos", 4},    {"angles", 3},  {"tilesize", 2}, {"vector_field", 8},
                 {"mesh", 5},    {"vector", 5}, {"tif_dir", 5}, {"grid", 5},    {"lod", 1},
                 {"time_from_name", 2}, {"time_file", 2}, {"lod_memory", 2}, {"camera_path", 2},
                 {"vector_field_series", 8}, {"legend", 1},
                 {"scalebar", 1}, {"north", 1}, {"mesh_result", 6}};
    // Counts include the keyword, so 'pos' needs 4 words for x, y and z. Style keywords are absent
    // because parseSceneLines hands them off before asking.
    for (const auto& need : needs)
        if (keyword == need.keyword) return need.words;
    return 0;
}

// Why a line is not used as written, or "" when it is.
static std::string lineProblem(const Words& words) {
    const std::string& keyword = words[0];
    const size_t needed = wordsNeeded(keyword);
    // Because tabs became spaces, a line starting with a space or a tab has an empty first word,
    // and no keyword matches it.
    if (needed == 0)
        return keyword.empty() ? "starts with a space: line ignored" : "unknown keyword '" + keyword + "': line ignored";
    if (words.size() < needed)
        return keyword + " needs " + std::to_string(needed - 1) + " values, the line has " +
               std::to_string(words.size() - 1) + ": line ignored";
    // An empty word does not stop the line; it is still used by position. So 'pos 1  2 3' takes y
    // from the empty word and z from '2'.
    for (const std::string& word : words)
        if (word.empty()) return "two spaces in a row make an empty word; words are taken by their place";
    return "";
}

// "legend" takes at most a corner.
static std::string furnitureLineProblem(const Words& words) {
    MapCorner corner;
    // A legend without a corner word is fine; only a corner word that mapCornerOf rejects is a
    // problem.
    if (words.size() >= 2 && !mapCornerOf(words[1], corner))
        return "legend takes top-left, top-right, bottom-left or bottom-right, not '" + words[1] +
               "': line ignored";
    return "";
}

static void applyFurnitureLine(MapFurniture& furniture, const Words& words) {
    if (words[0] == "scalebar") {
        furniture.scaleBar = true;
    } else if (words[0] == "north") {
        furniture.northArrow = true;
    } else {
        furniture.legendGiven = true;
        if (words.size() >= 2) mapCornerOf(words[1], furniture.legendCorner);
    }
}

SceneDescription parseSceneLines(const std::vector<NumberedLine>& lines) {
    SceneDescription scene;
    // Shared by every tif_dir line of the file; see tifDirEntry.
    TifDirSource tifDir;
    for (const NumberedLine& numbered : lines) {
        const std::string& line = numbered.text;
        Words words = splitWords(line);
        if (words.empty()) continue;
        const std::string& keyword = words[0];
        // Style lines skip the word checks below, and their refusals and notes go to messages
        // rather than ignored.
        if (isStyleKeyword(keyword)) {
            styleLine(scene, line, numbered.number);
            continue;
        }
        const std::string problem = lineProblem(words);
        const std::string cornerProblem = keyword == "legend" ? furnitureLineProblem(words) : "";
        // A corner problem is recorded only when the line has no other problem, so these two
        // checks add at most one entry per line.
        if (problem.empty() && !cornerProblem.empty())
            scene.ignored.push_back("scene line " + std::to_string(numbered.number) + ": " + cornerProblem);
        if (!problem.empty())
            scene.ignored.push_back("scene line " + std::to_string(numbered.number) + ": " + problem);
        // Only too few words stop the line here. Unknown keywords and lines with empty words go
        // on, and an unknown keyword matches no branch below.
        if (words.size() < wordsNeeded(keyword)) continue;
        if (keyword == "out_dir") {
            scene.outDirs.push_back(words[1]);
        } else if (keyword == "pos") {
            scene.start.given = true;
            scene.start.x = numberOf(words[1]);
            scene.start.y = numberOf(words[2]);
            scene.start.z = numberOf(words[3]);
        } else if (keyword == "angles") {
            // An upside-down pitch refuses the whole line, so the heading of an earlier angles
            // line also stays.
            if (upsideDownPitch(angleOf(words[2]))) {
                scene.ignored.push_back("scene line " + std::to_string(numbered.number) + ": pitch " + words[2] +
                                        " is outside -90..90, which turns the view upside down: line ignored");
                continue;
            }
            scene.heading = angleOf(words[1]);
            scene.pitch = angleOf(words[2]);
            scene.anglesGiven = true;
        } else if (keyword == "lod") {
            // A bare 'lod' hands 1 to lodPixelErrorOf.
            scene.lodPixelError = lodPixelErrorOf(words.size() >= 2 ? numberOf(words[1]) : 1);
        } else if (keyword == "lod_memory") {
            const size_t bytes = lodMemoryBytesOf(numberOf(words[1]));
            // A result of 0 refuses the line and keeps the value of any earlier lod_memory line.
            if (bytes > 0) scene.lodMemoryBytes = bytes;
            else
                scene.ignored.push_back("scene line " + std::to_string(numbered.number) +
                                        ": lod_memory needs a positive number of megabytes: line ignored");
        } else if (keyword == "legend" || keyword == "scalebar" || keyword == "north") {
            // A legend line with a bad corner is not applied at all, so not even legendGiven is
            // set.
            if (cornerProblem.empty()) applyFurnitureLine(scene.furniture, words);
        } else if (keyword == "tilesize") {
            scene.tileSize = windowSizeOf(words[1]);
        } else if (keyword == "vector_field") {
            scene.layers.push_back(vectorFieldEntry(words));
        } else if (keyword == "vector_field_series") {
            scene.layers.push_back(vectorFieldSeriesEntry(words));
        } else if (keyword == "camera_path") {
            scene.cameraPathFile = words[1];
        } else if (keyword == "mesh_result") {
            scene.layers.push_back(meshResultEntry(words));
        } else if (keyword == "mesh") {
            scene.layers.push_back(meshEntry(words));
        } else if (keyword == "vector") {
            scene.layers.push_back(vectorEntry(words));
        } else if (keyword == "tif_dir") {
            scene.layers.push_back(tifDirEntry(words, tifDir));
        } else if (keyword == "grid") {
            scene.layers.push_back(gridEntry(words));
        } else if (keyword == "time_from_name" || keyword == "time_file") {
            // A non-empty reason from timeRuleLine is recorded as an ignored line.
            if (std::string why = timeRuleLine(words, scene.timeRule); !why.empty())
                scene.ignored.push_back("scene line " + std::to_string(numbered.number) + ": " + why);
        }
    }
    return scene;
}

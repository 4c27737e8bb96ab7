// Scene file keywords: turns the entries of a scene file into a description
// of its layers and view settings. Reads no data file: loading is a step of
// its own (loading/scene_loading.h).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "model/layers.h"
#include "model/map_furniture.h"
#include "model/scene_setup.h"
#include "model/series_time_rule.h"
#include "scene/scene_lines.h"

// One layer line of the scene: a record holding what the line says (paths,
// name, colour, switches), none of the file contents yet.
using SceneLayerEntry = std::variant<GridLayer, MeshLayer, VectorLayer, VectorFieldLayer, TifDirSource>;

struct SceneDescription {
    std::vector<SceneLayerEntry> layers;  // in file order
    std::vector<std::string> outDirs;     // every "out_dir" line, in order
    StartPosition start;                  // the last "pos" line
    double heading = 0, pitch = 0;        // the last "angles" line
    bool anglesGiven = false;             // there is one
    int tileSize = 1000;                  // the last "tilesize" line
    double lodPixelError = 0;             // the last "lod [err]" line; 0: none
    SeriesTimeRule timeRule;              // the last "time_from_name" or "time_file" line
    size_t lodMemoryBytes = 0;            // the last usable "lod_memory <MB>" line; 0: none
    std::string cameraPathFile;           // the last "camera_path" line; empty: none
    MapFurniture furniture;               // "legend [corner]", "scalebar", "north"
    // Scene-wide style: "light" (the last one) and "exaggerate".
    bool lightGiven = false;
    double lightAzimuth = 315, lightAltitude = 45;
    double exaggeration = 1;
    // Any style line was accepted: images then scale line widths and point
    // sizes with the screenshot factor (scenes without stay as they were).
    bool styled = false;
    // One line per refused style line, and per used one with words it
    // ignores, as printed ("scene line N: ...").
    std::vector<std::string> messages;
    // One line per other line not used as written ("scene line N: ..."): an
    // unknown keyword, too few words, an empty word. The viewer keeps silent
    // about them; vemo-render reports them.
    std::vector<std::string> ignored;
};

// The description of the scene file at path. A file that cannot be read
// prints its message and gives an empty description. Style lines (ramp,
// label, mode, arrows) go to the style of the nearest layer line above them;
// a refused style line prints its message and changes nothing.
SceneDescription parseSceneFile(const std::string& path);

// The same for lines already read (numberedSceneLinesOf of the scene's text).
SceneDescription parseSceneLines(const std::vector<NumberedLine>& lines);

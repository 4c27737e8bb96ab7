// The opt-in style keywords of the scene file, each parsed into a value:
//
//   ramp <name or colour file> <min> <max>   colour by value over a fixed range
//   ramp <name or colour file> auto          ... over the layer's own range
//   ramp <name or colour file> series        ... over the whole tif_dir series or every step of a mesh_result
//   label <words...>                         legend title (the rest of the line)
//   mode <n>                                 display mode, as key o numbers it
//   arrows <scale>                           vector-field segments scaled, with heads (mesh_result: at face centres)
//   light <azimuth> <altitude>               light direction (hillshade angles)
//   exaggerate <factor>                      vertical exaggeration of the scene
//
// ramp, label, mode and arrows style the layer line above them; light and
// exaggerate are for the whole scene. Lexical rules are the scene file's:
// words are cut at single spaces (two spaces make an empty word, which
// shifts the arguments), words after the last argument are ignored (with a
// note; empty ones, as trailing blanks give, silently), numbers
// read as numberOf reads them (a leading number; "12abc" is 12) but a word
// without any leading number is an error here, not 0.
#pragma once

#include <optional>
#include <string>

// What the style line applies to: the kind of the last layer line above it.
enum class StyleTarget { None, Grid, Mesh, Vector, VectorField, TifDir, MeshResult };

enum class StyleKind { Ramp, Label, Mode, Arrows, Light, Exaggerate };

enum class RampRange { Fixed, Auto, Series };

struct StyleLine {
    StyleKind kind = StyleKind::Label;
    int lineNumber = 0;
    // ramp: exactly one of rampName (a built-in ramp) and rampFile (a colour
    // file in gdaldem color-relief format, read later) is set. A built-in
    // name wins over a file of that name.
    std::string rampName;
    std::string rampFile;
    RampRange range = RampRange::Auto;
    double min = 0, max = 0;  // RampRange::Fixed; min > max reverses the ramp
    // label: its words joined by single spaces (empty words dropped)
    std::string label;
    // mode: grid and tif_dir 0..6, mesh 0..3, vector 0..2
    int mode = 0;
    // arrows: > 0
    double arrowScale = 1;
    // light: azimuth any finite angle in degrees (clockwise from north),
    // altitude 0..90
    double azimuth = 315, altitude = 45;
    // exaggerate: > 0
    double exaggeration = 1;
};

// A parsed line, or an error message: "scene line N: ...". A line that is
// used although it has words after its last argument also gets a note
// naming them: "scene line N: ramp takes nothing after 'auto': '5' ignored".
struct StyleResult {
    std::optional<StyleLine> line;
    std::string error;
    std::string note;
};

// True for the first word of a style line (exact, lower case).
bool isStyleKeyword(const std::string& word);

// True for the keywords that style the layer above them (ramp, label, mode,
// arrows), false for the scene-wide ones.
bool styleKeywordNeedsLayer(const std::string& keyword);

// "scene line N: <keyword> has no layer line above it"
std::string noLayerMessage(int lineNumber, const std::string& keyword);

// Parses one kept scene line (as readSceneLines gives it) whose first word
// is a style keyword; lineNumber is only used in messages. A layer keyword
// with target None gets noLayerMessage. A ramp name that is neither built in
// nor a readable file is an error; the colour file itself is not read here.
StyleResult parseStyleLine(const std::string& line, int lineNumber, StyleTarget target);

/*
 * Tests parseStyleLine. It turns one style line into a StyleLine or an error, given the scene line
 * number and the kind of layer line above it; StyleTarget None means there is none. A good line
 * fills the fields of its kind, and its result can also carry a note naming trailing words it
 * ignores. A refused line has no StyleLine, only an error that names the scene line. The tables
 * pin every message word for word, so changing a message means changing its table entry too.
 */
#include <string>

#include <gtest/gtest.h>

#include "scene/scene_style.h"
#include "tests/support/test_support.h"

namespace {

using T = StyleTarget;

TEST(SceneStyle, GoodLinesBecomeValues) {
    TempDir dir;
    const std::string colours = dir.file("colours.txt");
    // A real colour file is needed here, because a ramp word that is not a built-in name is
    // accepted only when it names a readable colour file.
    writeTextFile(colours, "0 0 0 0\n1 255 255 255\n");

    struct Case {
        std::string line;
        T target;
        StyleLine expected;
    };
    // make starts from a default StyleLine and lets fill set only the fields of the case. Every
    // field the lambda leaves alone must therefore keep its default in the parse result as well.
    // The line number is fixed at 7 to match the call below.
    auto make = [](StyleKind kind, auto fill) {
        StyleLine s;
        s.kind = kind;
        s.lineNumber = 7;
        fill(s);
        return s;
    };
    // The rows fix these ranges. min may exceed max (2.5 then -1000), and any finite azimuth is
    // kept, such as 720 or -90. Altitude 0 and 90 are both accepted. light and exaggerate pass
    // with target None, so they need no layer line.
    const Case cases[] = {
        {"ramp viridis 0 10", T::Grid, make(StyleKind::Ramp, [](StyleLine& s) {
             s.rampName = "viridis", s.range = RampRange::Fixed, s.min = 0, s.max = 10;
         })},
        {"ramp depth 2.5 -1e3", T::TifDir, make(StyleKind::Ramp, [](StyleLine& s) {
             s.rampName = "depth", s.range = RampRange::Fixed, s.min = 2.5, s.max = -1000;
         })},
        {"ramp diverging +3abc 4m", T::Grid, make(StyleKind::Ramp, [](StyleLine& s) {  // numberOf: leading number
             s.rampName = "diverging", s.range = RampRange::Fixed, s.min = 3, s.max = 4;
         })},
        {"ramp elevation auto", T::Grid, make(StyleKind::Ramp, [](StyleLine& s) {
             s.rampName = "elevation", s.range = RampRange::Auto;
         })},
        {"ramp " + colours + " series", T::TifDir, make(StyleKind::Ramp, [&](StyleLine& s) {
             // A file path in place of a name sets rampFile and leaves rampName empty. series
             // passes because the target is a tif_dir layer.
             s.rampFile = colours, s.range = RampRange::Series;
         })},
        {"ramp viridis auto trailing words", T::TifDir, make(StyleKind::Ramp, [](StyleLine& s) {
             // Words after auto are dropped without refusing the line; the note they produce is
             // checked in a later test.
             s.rampName = "viridis", s.range = RampRange::Auto;
         })},
        {"label Water depth [m]", T::Grid, make(StyleKind::Label, [](StyleLine& s) { s.label = "Water depth [m]"; })},
        {"label  two  spaces   collapse ", T::Mesh, make(StyleKind::Label, [](StyleLine& s) {
             // A label's words are joined by single spaces, and the empty words from doubled,
             // leading and trailing blanks drop out.
             s.label = "two spaces collapse";
         })},
        {"mode 5", T::Grid, make(StyleKind::Mode, [](StyleLine& s) { s.mode = 5; })},
        {"mode 6", T::TifDir, make(StyleKind::Mode, [](StyleLine& s) { s.mode = 6; })},
        {"mode 3", T::Mesh, make(StyleKind::Mode, [](StyleLine& s) { s.mode = 3; })},
        {"mode 0", T::Vector, make(StyleKind::Mode, [](StyleLine& s) { s.mode = 0; })},
        {"ramp depth 0 2", T::VectorField, make(StyleKind::Ramp, [](StyleLine& s) {
             s.rampName = "depth", s.range = RampRange::Fixed, s.min = 0, s.max = 2;
         })},
        {"arrows 2.5", T::VectorField, make(StyleKind::Arrows, [](StyleLine& s) { s.arrowScale = 2.5; })},
        {"light 315 45", T::None, make(StyleKind::Light, [](StyleLine& s) { s.azimuth = 315, s.altitude = 45; })},
        {"light -90 0", T::Mesh, make(StyleKind::Light, [](StyleLine& s) { s.azimuth = -90, s.altitude = 0; })},
        {"light 720 90", T::None, make(StyleKind::Light, [](StyleLine& s) { s.azimuth = 720, s.altitude = 90; })},
        {"exaggerate 3", T::None, make(StyleKind::Exaggerate, [](StyleLine& s) { s.exaggeration = 3; })},
        {"exaggerate 0.5", T::Grid, make(StyleKind::Exaggerate, [](StyleLine& s) { s.exaggeration = 0.5; })},
    };
    // Every field is compared, not only those of the line's kind, so a parse that writes a field
    // of another kind fails here.
    for (const Case& c : cases) {
        StyleResult result = parseStyleLine(c.line, 7, c.target);
        // ASSERT stops the case before *result.line is used when no StyleLine came back, and
        // streams the error to show why.
        ASSERT_TRUE(result.line) << c.line << ": " << result.error;
        EXPECT_EQ(result.error, "") << c.line;
        const StyleLine& got = *result.line;
        const StyleLine& want = c.expected;
        EXPECT_EQ(got.kind, want.kind) << c.line;
        EXPECT_EQ(got.lineNumber, 7) << c.line;
        EXPECT_EQ(got.rampName, want.rampName) << c.line;
        EXPECT_EQ(got.rampFile, want.rampFile) << c.line;
        EXPECT_EQ(got.range, want.range) << c.line;
        EXPECT_EQ(got.min, want.min) << c.line;
        EXPECT_EQ(got.max, want.max) << c.line;
        EXPECT_EQ(got.label, want.label) << c.line;
        EXPECT_EQ(got.mode, want.mode) << c.line;
        EXPECT_EQ(got.arrowScale, want.arrowScale) << c.line;
        EXPECT_EQ(got.azimuth, want.azimuth) << c.line;
        EXPECT_EQ(got.altitude, want.altitude) << c.line;
        EXPECT_EQ(got.exaggeration, want.exaggeration) << c.line;
    }
}

TEST(SceneStyle, BadLinesGetAMessageNamingTheLine) {
    TempDir dir;
    // The built-in ramp names, in the order the unknown-ramp message lists them.
    const std::string known = "viridis, depth, diverging, elevation";
    // Each row names a target, so the same keyword is tried against layers it suits and layers it
    // does not. These rows pair by position with the messages below.
    const std::pair<std::string, T> lines[] = {
        {"ramp rainbow 0 1", T::Grid},
        {"ramp " + dir.path + " 0 1", T::Grid},  // a folder is no colour file
        {"ramp Viridis 0 1", T::Grid},
        {"ramp  viridis 0 1", T::Grid},          // two spaces: the name word is empty
        {"ramp viridis", T::Grid},
        {"ramp viridis 0", T::Grid},
        {"ramp viridis low 1", T::Grid},
        {"ramp viridis 0 high", T::Grid},
        {"ramp viridis nan 1", T::Grid},
        {"ramp viridis 0 inf", T::Grid},
        {"ramp viridis series", T::Grid},
        {"ramp viridis 0 1", T::Vector},
        {"ramp viridis auto", T::None},
        {"label", T::Grid},
        {"label   ", T::Grid},
        {"label x", T::None},
        {"mode 7", T::Grid},
        {"mode 4", T::Mesh},
        {"mode 3", T::Vector},
        {"mode -1", T::Grid},
        {"mode 1.5", T::Grid},
        {"mode x", T::Grid},
        {"mode", T::Grid},
        {"mode 1", T::VectorField},
        {"arrows 2", T::Grid},
        {"arrows 0", T::VectorField},
        {"arrows -2", T::VectorField},
        {"arrows x", T::VectorField},
        {"arrows", T::VectorField},
        {"arrows 2", T::None},
        {"light 315", T::None},
        {"light x 45", T::None},
        {"light 315 91", T::None},
        {"light 315 -1", T::None},
        {"light 315  45", T::None},              // empty altitude word
        {"exaggerate 0", T::None},
        {"exaggerate", T::None},
        {"exaggerate inf", T::None},
        {"grid a.tif 1 2 3", T::None},
    };
    // Mode ranges depend on the layer: 0..6 for grid, 0..3 for mesh, 0..2 for vector, and none for
    // vector_field. Only whole numbers pass, so 1.5 fails. Ramp names match exactly, so 'Viridis'
    // fails, and the empty word from two spaces is reported as the unknown ramp ''. nan and inf
    // fail as not finite, and arrows and exaggerate need a value above 0.
    const std::string messages[] = {
        "scene line 12: unknown ramp 'rainbow': neither a built-in ramp (" + known + ") nor a readable colour file",
        "scene line 12: unknown ramp '" + dir.path + "': neither a built-in ramp (" + known +
            ") nor a readable colour file",
        "scene line 12: unknown ramp 'Viridis': neither a built-in ramp (" + known + ") nor a readable colour file",
        "scene line 12: unknown ramp '': neither a built-in ramp (" + known + ") nor a readable colour file",
        "scene line 12: ramp needs a ramp name or colour file, then <min> <max>, auto or series",
        "scene line 12: ramp needs <min> <max>, auto or series after 'viridis'",
        "scene line 12: ramp min 'low' is not a finite number (nor auto or series)",
        "scene line 12: ramp max 'high' is not a finite number",
        "scene line 12: ramp min 'nan' is not a finite number (nor auto or series)",
        "scene line 12: ramp max 'inf' is not a finite number",
        "scene line 12: ramp ... series is only for a tif_dir or mesh_result layer",
        "scene line 12: ramp does not apply to a vector layer (only grid, tif_dir, vector_field, mesh and mesh_result)",
        "scene line 12: ramp has no layer line above it",
        "scene line 12: label has no text",
        "scene line 12: label has no text",
        "scene line 12: label has no layer line above it",
        "scene line 12: mode '7' is not a whole number 0..6 for a grid layer",
        "scene line 12: mode '4' is not a whole number 0..3 for a mesh layer",
        "scene line 12: mode '3' is not a whole number 0..2 for a vector layer",
        "scene line 12: mode '-1' is not a whole number 0..6 for a grid layer",
        "scene line 12: mode '1.5' is not a whole number 0..6 for a grid layer",
        "scene line 12: mode 'x' is not a whole number 0..6 for a grid layer",
        "scene line 12: mode needs a number",
        "scene line 12: mode does not apply to a vector_field layer",
        "scene line 12: arrows does not apply to a grid layer (only vector_field and mesh_result)",
        "scene line 12: arrows scale '0' is not a number greater than 0",
        "scene line 12: arrows scale '-2' is not a number greater than 0",
        "scene line 12: arrows scale 'x' is not a number greater than 0",
        "scene line 12: arrows needs a scale",
        "scene line 12: arrows has no layer line above it",
        "scene line 12: light needs <azimuth> <altitude> in degrees",
        "scene line 12: light azimuth 'x' is not a finite number",
        "scene line 12: light altitude '91' is not a number 0..90",
        "scene line 12: light altitude '-1' is not a number 0..90",
        "scene line 12: light altitude '' is not a number 0..90",
        "scene line 12: exaggerate factor '0' is not a number greater than 0",
        "scene line 12: exaggerate needs a factor",
        "scene line 12: exaggerate factor 'inf' is not a number greater than 0",
        "scene line 12: 'grid' is not a style keyword",
    };
    // The two arrays are matched by position, so a case added to one but not the other stops the
    // test here instead of comparing wrong pairs.
    ASSERT_EQ(std::size(lines), std::size(messages));
    for (size_t k = 0; k < std::size(lines); ++k) {
        StyleResult result = parseStyleLine(lines[k].first, 12, lines[k].second);
        EXPECT_FALSE(result.line) << lines[k].first;
        EXPECT_EQ(result.error, messages[k]) << lines[k].first;
    }
}

// A used line with words after its last argument says which it ignores;
// trailing blanks (empty words) and a label's words are no such words.
TEST(SceneStyle, UsedLinesNameTheWordsTheyIgnore) {
    // The note names the last argument used, then the ignored words joined by single spaces, so
    // 'series  x y' reports 'x y'. Trailing blanks alone give no note, and a label uses all of its
    // words.
    const std::pair<std::string, std::string> cases[] = {
        {"ramp viridis auto 5", "scene line 4: ramp takes nothing after 'auto': '5' ignored"},
        {"ramp depth series  x y", "scene line 4: ramp takes nothing after 'series': 'x y' ignored"},
        {"ramp viridis 0 1 2", "scene line 4: ramp takes nothing after '1': '2' ignored"},
        {"mode 5 6", "scene line 4: mode takes nothing after '5': '6' ignored"},
        {"light 315 45 10", "scene line 4: light takes nothing after '45': '10' ignored"},
        {"exaggerate 2 x", "scene line 4: exaggerate takes nothing after '2': 'x' ignored"},
        {"ramp viridis auto ", ""},
        {"ramp viridis 0 1   ", ""},
        {"mode 5", ""},
        {"label Water depth [m] and more", ""},
    };
    for (const auto& [line, note] : cases) {
        // All cases use the TifDir target so that series is accepted and each line is used.
        const StyleResult result = parseStyleLine(line, 4, T::TifDir);
        EXPECT_TRUE(result.line) << line << ": " << result.error;
        EXPECT_EQ(result.note, note) << line;
    }
    // A refused line gets its error only.
    EXPECT_EQ(parseStyleLine("mode 9 6", 4, T::Grid).note, "");
    // arrows is used only with a VectorField target here, and its extra word gets the same note
    // form.
    EXPECT_EQ(parseStyleLine("arrows 2 x", 4, T::VectorField).note,
              "scene line 4: arrows takes nothing after '2': 'x' ignored");
}

TEST(SceneStyle, KeywordsAndTheNoLayerMessage) {
    // ramp, label, mode and arrows need a layer line above them.
    for (const char* word : {"ramp", "label", "mode", "arrows"}) {
        EXPECT_TRUE(isStyleKeyword(word));
        EXPECT_TRUE(styleKeywordNeedsLayer(word));
    }
    // light and exaggerate are keywords that apply to the whole scene and need no layer.
    for (const char* word : {"light", "exaggerate"}) {
        EXPECT_TRUE(isStyleKeyword(word));
        EXPECT_FALSE(styleKeywordNeedsLayer(word));
    }
    // Keyword matching is exact: a capital, a plural, a leading space or an empty word is no
    // keyword.
    for (const char* word : {"Ramp", "grid", "", "ramps", " ramp"}) EXPECT_FALSE(isStyleKeyword(word)) << word;
    // noLayerMessage gives the same text parseStyleLine returns for a layer keyword with target
    // None.
    EXPECT_EQ(noLayerMessage(3, "mode"), "scene line 3: mode has no layer line above it");
}

}  // namespace

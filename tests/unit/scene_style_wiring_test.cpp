// Style lines in a whole scene file: each one lands on the layer line nearest
// above it, scene-wide ones on the scene, refused ones print one line naming
// the scene line and change nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/scene_parser.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// Writes text to scene.txt in the given folder and parses it through parseSceneFile. When printed
// is given, it also hands back everything printed during the parse; the capture ends with this
// function, so later output is not included.
SceneDescription parseText(const TempDir& dir, const std::string& text, std::string* printed = nullptr) {
    const std::string path = dir.file("scene.txt");
    writeTextFile(path, text);
    MessageCapture messages;
    SceneDescription scene = parseSceneFile(path);
    if (printed) *printed = messages.text();
    return scene;
}

// Each entry of layers is a variant of record types, and each record has a style member. visit
// returns that member, and at() throws on an index past the end.
const LayerStyle& styleOf(const SceneDescription& scene, size_t index) {
    return std::visit([](const auto& record) -> const LayerStyle& { return record.style; }, scene.layers.at(index));
}

TEST(SceneStyleWiring, GoodLinesStyleTheNearestLayerAbove) {
    TempDir dir;
    // The ramp, label and mode lines attach to depth.tif, the nearest layer above them, not to
    // dem.tif. A comment line between them does not break that. light before any layer and
    // exaggerate at the end set scene values.
    const SceneDescription scene = parseText(dir,
                                             "light 315 45\n"
                                             "grid dem.tif 200 180 150\n"
                                             "grid depth.tif 0 80 255 add\n"
                                             "# a comment line still counts\n"
                                             "ramp depth 0 3\n"
                                             "label Water depth [m]\n"
                                             "mode 5\n"
                                             "mesh m 1 1 1\n"
                                             "mode 3\n"
                                             "vector_field dem.tif u.tif v.tif 4 255 255 0\n"
                                             "ramp viridis auto\n"
                                             "arrows 2.5\n"
                                             "tif_dir depths 0 80 255 add\n"
                                             "ramp depth series\n"
                                             "exaggerate 2\n");
    ASSERT_EQ(scene.layers.size(), 5u);
    EXPECT_TRUE(scene.messages.empty());
    EXPECT_TRUE(scene.styled);
    EXPECT_TRUE(scene.lightGiven);
    EXPECT_EQ(scene.lightAzimuth, 315);
    EXPECT_EQ(scene.lightAltitude, 45);
    EXPECT_EQ(scene.exaggeration, 2);

    EXPECT_FALSE(styleOf(scene, 0).hasRamp);  // the terrain above keeps its flat colour
    // -1 is the startMode of a layer that no mode line reached.
    EXPECT_EQ(styleOf(scene, 0).startMode, -1);
    const LayerStyle& water = styleOf(scene, 1);
    EXPECT_TRUE(water.hasRamp);
    EXPECT_EQ(water.rampName, "depth");
    EXPECT_EQ(water.range, StyleRange::Fixed);
    EXPECT_EQ(water.min, 0);
    EXPECT_EQ(water.max, 3);
    // The comment line counts in the numbering, so the ramp on the fifth text line records 5.
    EXPECT_EQ(water.lineNumber, 5);
    EXPECT_EQ(water.label, "Water depth [m]");
    EXPECT_EQ(water.startMode, 5);
    EXPECT_EQ(styleOf(scene, 2).startMode, 3);
    const LayerStyle& field = styleOf(scene, 3);
    EXPECT_EQ(field.range, StyleRange::Auto);
    EXPECT_EQ(field.arrowScale, 2.5);
    // series is accepted here because its layer is a tif_dir.
    const LayerStyle& series = styleOf(scene, 4);
    EXPECT_EQ(series.range, StyleRange::Series);
    EXPECT_EQ(series.rampName, "depth");
}

// Each refused line: its one printed line names the scene line, and no layer
// takes anything from it.
TEST(SceneStyleWiring, RefusedLinesPrintOneLineAndKeepTheFlatColour) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Each expected message is only the start of the text, since the check below compares by
    // prefix.
    const std::vector<Case> cases = {
        {"ramp viridis 0 3\ngrid a.tif 1 2 3\n", "scene line 1: ramp has no layer line above it"},
        {"\n\nlabel Depth\ngrid a.tif 1 2 3\n", "scene line 3: label has no layer line above it"},
        {"grid a.tif 1 2 3\nramp rainbow 0 3\n", "scene line 2: unknown ramp 'rainbow'"},
        {"grid a.tif 1 2 3\nramp viridis 0 x\n", "scene line 2: ramp max 'x' is not a finite number"},
        {"grid a.tif 1 2 3\nramp viridis low 3\n", "scene line 2: ramp min 'low' is not a finite number"},
        {"grid a.tif 1 2 3\nramp viridis\n", "scene line 2: ramp needs"},
        {"grid a.tif 1 2 3\nramp viridis series\n", "scene line 2: ramp ... series is only for a tif_dir or mesh_result layer"},
        {"grid a.tif 1 2 3\nmesh m 1 1 1\nramp viridis series\n", "scene line 3: ramp ... series is only for a tif_dir or mesh_result"},
        {"grid a.tif 1 2 3\nvector v.shp 1 1 1\nramp viridis 0 1\n", "scene line 3: ramp does not apply to a vector layer"},
        {"grid a.tif 1 2 3\nmode 9\n", "scene line 2: mode '9' is not a whole number 0..6"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so each scene file stands alone.
        TempDir dir;
        std::string printed;
        const SceneDescription scene = parseText(dir, c.text, &printed);
        SCOPED_TRACE(c.text);
        ASSERT_EQ(scene.messages.size(), 1u);
        // rfind(prefix, 0) returns 0 only when the message starts with the prefix.
        EXPECT_EQ(scene.messages[0].rfind(c.message, 0), 0u) << scene.messages[0];
        // The console text must be exactly the stored message plus one line feed, so the message
        // is printed once and nothing else is printed.
        EXPECT_EQ(printed, scene.messages[0] + "\n");
        EXPECT_FALSE(scene.styled);
        // No layer, not even the nearest one, may keep a ramp, label or mode from a refused line.
        for (size_t k = 0; k < scene.layers.size(); ++k) {
            EXPECT_FALSE(styleOf(scene, k).hasRamp);
            EXPECT_TRUE(styleOf(scene, k).label.empty());
            EXPECT_EQ(styleOf(scene, k).startMode, -1);
        }
    }
}

TEST(SceneStyleWiring, ScenesWithoutStyleLinesAreUnstyled) {
    TempDir dir;
    // Neither line is a style line, so the checks below see only default values.
    const SceneDescription scene = parseText(dir, "grid a.tif 1 2 3\ntif_dir d 1 2 3 add\n");
    EXPECT_FALSE(scene.styled);
    EXPECT_FALSE(scene.lightGiven);
    // Without an exaggerate line the factor keeps its default of 1.
    EXPECT_EQ(scene.exaggeration, 1);
    EXPECT_FALSE(styleOf(scene, 1).hasRamp);
}

TEST(SceneStyleWiring, AUsedLineWithIgnoredWordsIsStyledAndSaysSo) {
    TempDir dir;
    std::string printed;
    // A line with extra words is still used. The layer gets its ramp, and the note goes both to
    // the console and into messages.
    const SceneDescription scene = parseText(dir, "grid a.tif 1 2 3\nramp viridis auto 5\n", &printed);
    EXPECT_TRUE(styleOf(scene, 0).hasRamp);
    EXPECT_EQ(printed, "scene line 2: ramp takes nothing after 'auto': '5' ignored\n");
    EXPECT_EQ(scene.messages, std::vector<std::string>{"scene line 2: ramp takes nothing after 'auto': '5' ignored"});
}

}  // namespace

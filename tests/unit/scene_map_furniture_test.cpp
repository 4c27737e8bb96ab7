// The scene's map furniture lines: legend [corner], scalebar, north.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/scene_lines.h"
#include "scene/scene_parser.h"
#include "tests/support/message_capture.h"

namespace {

// Each case parses a whole scene text, then checks which furniture pieces are on, the legend
// corner and the single ignored message if there is one. The corner is top-right whenever no
// accepted legend line names another.
TEST(SceneFurniture, LinesSwitchPiecesOnAndABadCornerIsIgnored) {
    struct Case {
        std::string text;
        bool legend, scaleBar, north;
        MapCorner corner;
        std::string ignored;  // the one line vemo-render reports, "" for none
    };
    // The cases show that the last legend line sets the corner and that corner names must match
    // exactly, capitals included. A refused corner leaves the legend off as well. A doubled space
    // gets its own message, and a keyword with a capital is unknown.
    const Case cases[] = {
        {"grid a.tif 1 2 3\n", false, false, false, MapCorner::topRight, ""},
        {"legend\n", true, false, false, MapCorner::topRight, ""},
        {"legend bottom-left\nscalebar\n", true, true, false, MapCorner::bottomLeft, ""},
        {"north\nlegend top-left\n", true, false, true, MapCorner::topLeft, ""},
        {"legend bottom-right\nlegend top-right\n", true, false, false, MapCorner::topRight, ""},
        {"legend middle\n", false, false, false, MapCorner::topRight,
         "scene line 1: legend takes top-left, top-right, bottom-left or bottom-right, not 'middle': line ignored"},
        {"scalebar\nlegend Top-Left\n", false, true, false, MapCorner::topRight,
         "scene line 2: legend takes top-left, top-right, bottom-left or bottom-right, not 'Top-Left': line ignored"},
        {"legend  top-left\n", false, false, false, MapCorner::topRight,
         "scene line 1: two spaces in a row make an empty word; words are taken by their place"},
        {"Scalebar\n", false, false, false, MapCorner::topRight, "scene line 1: unknown keyword 'Scalebar': line ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh capture for each case, so output from one case cannot reach the next check.
        MessageCapture console;
        const SceneDescription scene = parseSceneLines(numberedSceneLinesOf(c.text));
        // The viewer stays silent about lines it does not use.
        EXPECT_EQ(console.text(), "");
        EXPECT_EQ(scene.furniture.legendGiven, c.legend);
        EXPECT_EQ(scene.furniture.scaleBar, c.scaleBar);
        EXPECT_EQ(scene.furniture.northArrow, c.north);
        EXPECT_EQ(scene.furniture.legendCorner, c.corner);
        // Messages for refused lines land in ignored even though nothing is printed, so a caller
        // can still report them.
        EXPECT_EQ(scene.ignored, c.ignored.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.ignored});
        // Furniture is no style: images keep their line widths.
        EXPECT_FALSE(scene.styled);
    }
}

}  // namespace

/*
 * Checks frame label text and layout. textLines breaks text by width and a line limit, measured
 * here at ten pixels a byte, and hasVisibleText tells blank text apart. A fixture opens a real
 * font for each test. layoutFrameLabel then chooses lines and a box for an image size, a scale
 * factor and the boxes of other furniture. drawFrameLabel paints that box, and the drawing test
 * checks it pixel by pixel against the layout.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/frame_label.h"
#include "geometry/text_lines.h"

namespace {

using Lines = std::vector<std::string>;

// Ten pixels a byte: widths a reader can count.
int tenEach(const std::string& text) { return 10 * static_cast<int>(text.size()); }

// At width 70, "one two" is exactly 70 pixels and fits, while at 60 it breaks. A word wider than
// the limit stays whole on its own line. A maxLines of 0 leaves one unbroken line, and empty text
// or a trailing break yields an empty line.
TEST(TextLines, BreakAtLineBreaksAndBetweenWordsWhereTooWide) {
    struct Case {
        const char* text;
        int maxWidth;
        size_t maxLines;
        Lines expected;
    };
    const Case cases[] = {
        {"", 100, 3, {""}},
        {"fits  as it is ", 1000, 3, {"fits  as it is "}},  // runs of spaces stay within a line
        {"  leading", 1000, 3, {"  leading"}},
        {"one two three", 70, 5, {"one two", "three"}},
        {"one two three", 60, 5, {"one", "two", "three"}},
        {"one\ttwo three", 70, 5, {"one\ttwo", "three"}},
        {"one   two", 40, 5, {"one", "two"}},  // the run at the break is dropped
        {"a\nb", 1000, 5, {"a", "b"}},
        {"a\r\nb\rc\vd\fe", 1000, 9, {"a", "b", "c", "d", "e"}},
        {"a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9" "d", 1000, 9, {"a", "b", "c", "d"}},
        {"a\n\nb\n", 1000, 9, {"a", "", "b", ""}},
        {"wordtoolong x", 50, 5, {"wordtoolong", "x"}},
        // The last line shows the start of the word it cannot hold.
        {"aa bb cc dd", 50, 1, {"aa bb cc"}},
        {"aa bb\ncc dd", 50, 1, {"aa bb"}},
        {"aa bb cc dd", 20, 2, {"aa", "bb cc"}},
        {"aa bb", 20, 0, {"aa bb"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textLines(c.text, c.maxWidth, c.maxLines, tenEach), c.expected) << c.text << " in " << c.maxWidth;
    EXPECT_FALSE(hasVisibleText(" \t\n\r\xC2\x85"));
    EXPECT_TRUE(hasVisibleText(" \t.\n"));
}

// The ASSERT in SetUp ends the test when no candidate font opens, showing the error the opener
// reported.
class FrameLabel : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        std::optional<Font> opened = openFirstFont(defaultFontCandidates(), error);
        ASSERT_TRUE(opened) << error;
        font = *opened;
    }
    Font font;
};

TEST_F(FrameLabel, KeepsClearOfTheLegendBesideIt) {
    const std::string text = "Water depth over the flood plain of the lower valley, step 3 of 12";
    const int oneLine = rasterText(font, text, 16).width;
    const FrameLabelLayout free = layoutFrameLabel(font, text, 1, 1000, 600, {});
    EXPECT_EQ(free.lines, Lines{text});
    // With no furniture the whole text stays on one line: the box is its raster width plus 12 and
    // one line height plus 12.
    EXPECT_EQ(free.box.width, oneLine + 12);
    EXPECT_EQ(free.box.height, free.lineHeight + 12);

    struct Case {
        int factor;
        std::vector<PixelBox> furniture;
        int room;  // the box's right edge may come no nearer than the margin to it; 0: not narrowed
    };
    // A legend at x 480 leaves room up to 470, 10 short of it. Two legends side by side narrow the
    // room to 10 short of the left one at 340. At factor 2 the margin doubles: 960 less 20.
    // Legends below the label or in the top-left corner leave it on one line.
    const Case cases[] = {
        {1, {{480, 10, 150, 240}}, 470},
        {1, {{480, 10, 150, 240}, {340, 10, 130, 240}}, 330},  // two legends beside each other
        {1, {{480, 300, 150, 240}}, 0},                        // below the label
        {1, {{10, 10, 150, 240}}, 0},                          // a legend in the top-left corner
        {2, {{960, 20, 300, 480}}, 940},
    };
    for (const Case& c : cases) {
        const FrameLabelLayout layout = layoutFrameLabel(font, text, c.factor, 640 * c.factor, 400 * c.factor,
                                                         c.furniture);
        if (c.room == 0) {
            EXPECT_EQ(layout.lines, Lines{text});
            continue;
        }
        EXPECT_LE(layout.box.width, c.room);
        // More than half the room must be used, so wrapping into needlessly narrow lines fails.
        EXPECT_GT(layout.box.width, c.room / 2);
        EXPECT_GE(layout.lines.size(), 2u);
        std::string joined;
        // The text has single spaces only, so rejoining with one space must give it back exactly.
        for (const std::string& line : layout.lines) joined += (joined.empty() ? "" : " ") + line;
        EXPECT_EQ(joined, text);  // nothing lost
        EXPECT_EQ(layout.box.height, static_cast<int>(layout.lines.size()) * layout.lineHeight + 12 * c.factor);
    }
}

TEST_F(FrameLabel, DrawsItsLinesInItsBoxAndNeverLeavesTheImage) {
    const int width = 200, height = 60;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 200);
    drawFrameLabel(rgb.data(), width, height, font, "first\nsecond\nthird\nfourth\nfifth", 1, {});
    const FrameLabelLayout layout = layoutFrameLabel(font, "first\nsecond\nthird\nfourth\nfifth", 1, width, height, {});
    // Only two of the five lines fit the 60-pixel height.
    ASSERT_EQ(layout.lines, (Lines{"first", "second"}));  // what the height holds
    EXPECT_EQ(layout.box.height, 2 * layout.lineHeight + 12);
    int white = 0, dark = 0, untouched = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t value = rgb[(static_cast<size_t>(y) * width + x) * 3];
            const bool inBox = x < layout.box.width && y < layout.box.height;
            // Text is brighter than the 200 fill and the box background is exactly 50. Every pixel
            // outside the box must still hold the fill.
            white += inBox && value > 200;
            dark += inBox && value == 50;
            untouched += !inBox && value == 200;
        }
    EXPECT_GT(white, 50);
    EXPECT_GT(dark, layout.box.width * layout.box.height / 2);
    EXPECT_EQ(untouched, width * height - layout.box.width * layout.box.height);

    // A label far too long for a tiny image stays inside it.
    std::vector<uint8_t> tiny(5 * 4 * 3, 200);
    // On a 5 x 4 image at factor 3 the box covers everything, so no byte keeps the 200 fill.
    drawFrameLabel(tiny.data(), 5, 4, font, std::string(2000, 'W') + "\n" + std::string(2000, ' '), 3,
                   {{2, 0, 3, 3}});
    EXPECT_EQ(std::count(tiny.begin(), tiny.end(), 200), 0);
}

}  // namespace

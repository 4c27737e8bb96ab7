/*
 * Tests for colour files. parseColourText turns text into a ColourTable of entries (value, percent
 * flag, colour) and an optional no-data colour from an "nv" line. It returns either a table or an
 * error naming the file and the line. readColourFile does the same from disk. resolveColourTable
 * turns a table and a value range into a ColourRamp: 256 colours indexed 0..255, interpolated
 * between entries sorted by value, with percentages placed within the range and values outside the
 * entries clamped.
 */
#include <string>

#include <gtest/gtest.h>

#include "readers/colour_file.h"
#include "tests/support/test_support.h"

namespace {

// When hasNoData is false, noData and noDataTransparent are not checked.
struct GoodCase {
    const char* label;
    std::string text;
    std::vector<ColourEntry> entries;
    bool hasNoData;
    Rgb noData;
    bool noDataTransparent;
};

// ASSERT_EQ returns only from this helper, and it does so before the loop can index past the end
// of a shorter table.
void expectEntries(const ColourTable& table, const std::vector<ColourEntry>& expected, const char* label) {
    ASSERT_EQ(table.entries.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table.entries[i].value, expected[i].value) << label << " entry " << i;
        EXPECT_EQ(table.entries[i].isPercent, expected[i].isPercent) << label << " entry " << i;
        EXPECT_EQ(table.entries[i].colour, expected[i].colour) << label << " entry " << i;
    }
}

TEST(ColourFile, ReadsEntriesPercentagesNoDataAndSeparators) {
    // Separators may be spaces, tabs, commas or colons, in runs. A fifth field (alpha) is accepted
    // but does not change the entry's colour. An nv line in any case is not counted as an entry,
    // and alpha 0 on it makes no-data transparent. Colour names may take an alpha. Entries stay in
    // file order, and a leading + is accepted.
    const GoodCase cases[] = {
        {"plain", "0 0 0 255\n100 255 0 0\n", {{0, false, {0, 0, 255}}, {100, false, {255, 0, 0}}}, false, {}, false},
        {"every separator, runs of them, CR LF, comments, blank lines",
         "# heading\r\n\r\n  -5.5\t10,20:30  # low\r\n1e3 ,, 1 : 2 3\r\n",
         {{-5.5, false, {10, 20, 30}}, {1000, false, {1, 2, 3}}}, false, {}, false},
        {"percentages and alpha ignored on values", "0% 1 2 3 200\n50% 4 5 6\n100% 7 8 9 0\n",
         {{0, true, {1, 2, 3}}, {50, true, {4, 5, 6}}, {100, true, {7, 8, 9}}}, false, {}, false},
        {"nv opaque, in any case, does not count as entry", "NV 9 9 9\n1 0 0 0\n2 1 1 1", {{1, false, {}}, {2, false, {1, 1, 1}}},
         true, {9, 9, 9}, false},
        {"nv with alpha 0 is transparent", "nv 0 0 0 0\n1 0 0 0\n2 1 1 1\n", {{1, false, {}}, {2, false, {1, 1, 1}}},
         true, {0, 0, 0}, true},
        {"colour names, with and without alpha", "3500 white\n2500 235:220:175\n0 Brown 255\nnv black 0\n",
         {{3500, false, {255, 255, 255}}, {2500, false, {235, 220, 175}}, {0, false, {180, 77, 25}}}, true, {0, 0, 0}, true},
        {"unsorted kept in file order, signs", "+10 1 1 1\n-10 2 2 2\n", {{10, false, {1, 1, 1}}, {-10, false, {2, 2, 2}}},
         false, {}, false},
    };
    for (const GoodCase& c : cases) {
        ColourFileResult result = parseColourText(c.text, "c.txt");
        // The table is dereferenced below, so the test stops at the first case that fails to
        // parse.
        ASSERT_TRUE(result.table) << c.label << ": " << result.error;
        EXPECT_EQ(result.error, "") << c.label;
        expectEntries(*result.table, c.entries, c.label);
        EXPECT_EQ(result.table->hasNoData, c.hasNoData) << c.label;
        if (c.hasNoData) {
            EXPECT_EQ(result.table->noDataColour, c.noData) << c.label;
            EXPECT_EQ(result.table->noDataTransparent, c.noDataTransparent) << c.label;
        }
    }
}

// At least two value entries are needed, counted without the nv line (nv plus one entry gives 1).
// A colour needs 3 or 4 numbers, or a name with an optional alpha. A value must be a finite
// number, optionally with a single trailing %. Components must be whole numbers 0..255. The NUL
// case is built with an explicit length of 18 so the embedded zero byte stays in the text.
TEST(ColourFile, BadFilesNameFileAndLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "c.txt: 0 colour entries with a value, at least two are needed"},
        {"# only a comment\n\n", "c.txt: 0 colour entries with a value, at least two are needed"},
        {"5 1 2 3\nnv 0 0 0\n", "c.txt: 1 colour entries with a value, at least two are needed"},
        {"0 0 0 0\n1 2 3\n", "c.txt line 2: 2 colour fields, expected red green blue [alpha] or a colour name"},
        {"0 0 0 0\n1\n", "c.txt line 2: 0 colour fields, expected red green blue [alpha] or a colour name"},
        {"0 0 0 0\n1 2 3 4 5 6\n", "c.txt line 2: 5 colour fields, expected red green blue [alpha] or a colour name"},
        {"\n\nhigh 0 0 0\n", "c.txt line 3: value 'high' is not a number, a percentage or nv"},
        {"12abc 0 0 0\n", "c.txt line 1: value '12abc' is not a number, a percentage or nv"},
        {"% 0 0 0\n", "c.txt line 1: value '%' is not a number, a percentage or nv"},
        {"5%% 0 0 0\n", "c.txt line 1: value '5%%' is not a number, a percentage or nv"},
        {"inf 0 0 0\n", "c.txt line 1: value 'inf' is not a number, a percentage or nv"},
        {"nan 0 0 0\n", "c.txt line 1: value 'nan' is not a number, a percentage or nv"},
        {"1 256 0 0\n", "c.txt line 1: colour component '256' is not a whole number 0..255"},
        {"1 -1 0 0\n", "c.txt line 1: colour component '-1' is not a whole number 0..255"},
        {"1 0.5 0 0\n", "c.txt line 1: colour component '0.5' is not a whole number 0..255"},
        {"1 0 0 0 x\n", "c.txt line 1: colour component 'x' is not a whole number 0..255"},
        {"1 pink\n", "c.txt line 1: unknown colour 'pink'"},
        {"1 white 300\n", "c.txt line 1: colour component '300' is not a whole number 0..255"},
        {std::string("1 0 0 0\n2 0\0 0 0\n", 18),
         "c.txt line 2: colour component '0\\x00' is not a whole number 0..255"},
        // A binary file read as colours: its bytes are shown escaped, and a
        // long word cut.
        {"1 \x89PNG\x1b[2J\n", "c.txt line 1: unknown colour '\\x89PNG\\x1b[2J'"},
        {"1 0 0 \xc3\xbf" + std::string(60, 'z') + "\n",
         "c.txt line 1: colour component '\\xc3\\xbf" + std::string(38, 'z') + "...' is not a whole number 0..255"},
    };
    // In the last case the word is 62 bytes, 2 bytes then 60 z; the message keeps its first 40
    // bytes (shown escaped) and adds "...".
    for (const auto& [text, message] : cases) {
        ColourFileResult result = parseColourText(text, "c.txt");
        EXPECT_FALSE(result.table) << text;
        EXPECT_EQ(result.error, message) << text;
    }
}

// Errors from disk name the full path where parsed text names "c.txt". A missing file and a
// directory get the same message.
TEST(ColourFile, ReadsFromDiskAndReportsUnreadableFiles) {
    TempDir dir;
    writeTextFile(dir.file("ok.txt"), "0 0 0 0\n10 255 255 255\n");
    ColourFileResult ok = readColourFile(dir.file("ok.txt"));
    ASSERT_TRUE(ok.table) << ok.error;
    EXPECT_EQ(ok.table->entries.size(), 2u);

    writeTextFile(dir.file("bad.txt"), "0 0 0 0\nx 1 1 1\n");
    EXPECT_EQ(readColourFile(dir.file("bad.txt")).error,
              dir.file("bad.txt") + " line 2: value 'x' is not a number, a percentage or nv");
    EXPECT_EQ(readColourFile(dir.file("missing.txt")).error, dir.file("missing.txt") + ": colour file cannot be read");
    EXPECT_EQ(readColourFile(dir.path).error, dir.path + ": colour file cannot be read");
}

// A parse failure is recorded as a test failure, and an empty table is returned so the calling
// test can go on.
ColourTable tableOf(const std::string& text) {
    ColourFileResult result = parseColourText(text, "t");
    EXPECT_TRUE(result.table) << result.error;
    return result.table.value_or(ColourTable{});
}

// Each expected colour is the one at value min + index × (max − min) / 255, rounded. With 100 →
// black and 200 → (200, 100, 50) on 0..255, index 150 is halfway: (100, 50, 25). On −1000..1000,
// index 51 is −600, which is 20%, so 51 in each component. In the step case, index 101 lies 1/100
// of the way from green to blue: 252.45 → 252 and 2.55 → 3. With min = max = 5, every index gets
// the colour at 5, halfway between black and (100, 100, 100). In the huge range, max − min
// overflows a double.
TEST(ResolveColourTable, InterpolatesClampsAndPlacesPercentagesInTheRange) {
    struct Case {
        const char* label;
        std::string text;
        double min, max;
        std::vector<std::pair<int, Rgb>> expected;  // entry index and colour
    } cases[] = {
        {"absolute values inside the range, clamped outside", "100 0 0 0\n200 200 100 50\n", 0, 255,
         {{0, {0, 0, 0}}, {100, {0, 0, 0}}, {150, {100, 50, 25}}, {200, {200, 100, 50}}, {255, {200, 100, 50}}}},
        {"unsorted entries are sorted by value", "200 200 100 50\n100 0 0 0\n", 0, 255,
         {{150, {100, 50, 25}}}},
        {"percentages follow the range", "0% 0 0 0\n100% 255 255 255\n", -1000, 1000,
         {{0, {0, 0, 0}}, {51, {51, 51, 51}}, {255, {255, 255, 255}}}},
        {"percentage and absolute entries mixed", "50% 100 100 100\n0 0 0 0\n", 0, 510,
         {{0, {0, 0, 0}}, {51, {40, 40, 40}}, {127, {100, 100, 100}}, {128, {100, 100, 100}}, {255, {100, 100, 100}}}},
        {"a step: equal values take the lower entry at the value", "0 0 0 0\n100 255 0 0\n100 0 255 0\n200 0 0 255\n", 0, 255,
         {{100, {255, 0, 0}}, {101, {0, 252, 3}}, {200, {0, 0, 255}}}},
        {"empty range: every entry is the colour at min", "0 0 0 0\n10 100 100 100\n", 5, 5,
         {{0, {50, 50, 50}}, {255, {50, 50, 50}}}},
        {"huge range does not overflow", "0% 0 0 0\n100% 250 250 250\n", -1.7e308, 1.7e308,
         {{0, {0, 0, 0}}, {255, {250, 250, 250}}}},
    };
    for (const Case& c : cases) {
        ColourRamp ramp = resolveColourTable(tableOf(c.text), c.min, c.max);
        for (const auto& [index, colour] : c.expected) EXPECT_EQ(ramp.entries[index], colour) << c.label << " " << index;
    }
}

// With no nv line, no-data is transparent. nv with three components is opaque in that colour, and
// an alpha of 0 makes it transparent again.
TEST(ResolveColourTable, NoDataComesFromTheNvLine) {
    ColourRamp plain = resolveColourTable(tableOf("0 0 0 0\n1 1 1 1\n"), 0, 1);
    EXPECT_TRUE(plain.noDataTransparent);
    ColourRamp opaque = resolveColourTable(tableOf("nv 10 20 30\n0 0 0 0\n1 1 1 1\n"), 0, 1);
    EXPECT_FALSE(opaque.noDataTransparent);
    EXPECT_EQ(opaque.noDataColour, (Rgb{10, 20, 30}));
    ColourRamp clear = resolveColourTable(tableOf("nv 10 20 30 0\n0 0 0 0\n1 1 1 1\n"), 0, 1);
    EXPECT_TRUE(clear.noDataTransparent);
}

}  // namespace

/*
 * Checks the lexical side of scene reading. readSceneLines turns a file into the lines it keeps,
 * and splitWords cuts a line into words. fileNameOf takes the name part of a path, and
 * readSceneText reads a file through one open with a cap on line length. A parseSceneLines case
 * covers lod_memory. Each test writes its input into a TempDir or a fifo and compares the result
 * exactly, so trailing blanks, empty words and CR handling are fixed behaviour here.
 * MessageCapture collects what the code under test prints, so the expected console text is part of
 * each check.
 */
#include <cstdio>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "scene/scene_lines.h"
#include "scene/scene_parser.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

using Lines = std::vector<std::string>;

// One table row: the label is streamed on failure to name the failing case, the text is written to
// the file as it stands, and expected is the exact list of kept lines.
struct LinesCase {
    const char* label;
    std::string text;
    Lines expected;
};

TEST(ReadSceneLines, KeepsLinesByTheLexicalRules) {
    // The rules these rows fix are as follows. A '#' cuts the rest of the line wherever it sits,
    // even inside a path, and the space before it stays. Lines left empty, or holding only blanks
    // and tabs, are dropped, and a leading tab becomes a space. A CR goes only when it directly
    // precedes the line feed, so 'a\rb' and a CR before a comment keep theirs.
    const LinesCase cases[] = {
        {"only comments, blanks and tabs", "# a\n\n   \n\t\t\n#b\n", {}},
        {"comment keeps the space before it", "grid a.tif 1 2 3 # red\n", {"grid a.tif 1 2 3 "}},
        {"comment at line start", "#grid a.tif 1 2 3\n", {}},
        {"comment inside a path", "grid a#b.tif 1 2 3\n", {"grid a"}},
        {"last line without line feed", "tilesize 4\npos 1 2 3", {"tilesize 4", "pos 1 2 3"}},
        {"several final line feeds", "tilesize 4\n\n\n", {"tilesize 4"}},
        {"leading tab becomes a space", "\tgrid a.tif 1 2 3\n", {" grid a.tif 1 2 3"}},
        {"CR LF line ends", "tilesize 4\r\npos 1 2 3\r\n\r\n", {"tilesize 4", "pos 1 2 3"}},
        {"lone CR is an ordinary character", "a\rb\n", {"a\rb"}},
        {"CR before a comment stays", "a\r#x\r\n", {"a\r"}},
        {"trailing blanks kept", "out_dir x  \n", {"out_dir x  "}},
        {"empty file", "", {}},
    };
    // All cases write the same scene.txt in one folder, so each write replaces the previous case's
    // text.
    TempDir dir;
    for (const LinesCase& c : cases) {
        std::string path = dir.file("scene.txt");
        writeTextFile(path, c.text);
        EXPECT_EQ(readSceneLines(path), c.expected) << c.label;
    }
}

TEST(ReadSceneLines, UnreadableFileGivesMessageAndNoLines) {
    MessageCapture messages;
    // A missing path prints one 'ERROR parsing' line that names the file, and gives an empty list
    // instead of failing.
    Lines lines = readSceneLines("/nonexistent/scene.txt");
    EXPECT_EQ(messages.text(),
              "ERROR parsing: file '/nonexistent/scene.txt' was not found\n");
    EXPECT_TRUE(lines.empty());
}

TEST(SplitWords, CutsAtEverySpaceKeepingEmptyWords) {
    // Words are cut at each single space, so doubled or leading spaces give empty words. One
    // trailing space adds no final empty word, while two trailing spaces leave exactly one. An
    // empty line gives no words at all.
    const std::pair<std::string, Lines> cases[] = {
        {"grid a.tif 255 0 0", {"grid", "a.tif", "255", "0", "0"}},
        {"grid a.tif 255 0 0 ", {"grid", "a.tif", "255", "0", "0"}},
        {"grid  a.tif", {"grid", "", "a.tif"}},
        {" grid a.tif", {"", "grid", "a.tif"}},
        {"grid a.tif  ", {"grid", "a.tif", ""}},
        {" grid a.tif 1 2 3", {"", "grid", "a.tif", "1", "2", "3"}},
        {"grid a.tif 1 2 3 ", {"grid", "a.tif", "1", "2", "3"}},
        {"", {}},
    };
    for (const auto& [line, words] : cases) EXPECT_EQ(splitWords(line), words) << "'" << line << "'";
}

TEST(FileNameOf, BackslashSearchComesFirst) {
    // When a backslash is present, the name is everything after the last one, slashes included, so
    // 'a\b/c.tif' gives 'b/c.tif'. Only without a backslash does the last slash cut the path, and
    // a path ending in a slash gives an empty name.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\data\\dem.tif", "dem.tif"}, {"data/dem.tif", "dem.tif"}, {"dem.tif", "dem.tif"},
        {"a\\b/c.tif", "b/c.tif"},       {"data\\run/depth.tif", "run/depth.tif"},
        {"folder/", ""},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(fileNameOf(path), name) << path;
}

// The scene is read through one open: a pipe (vemo-viewer <(make-scene))
// gives its text once, and a second open would wait for a writer that is gone.
TEST(ReadSceneText, PipeIsReadThroughOneOpen) {
    TempDir dir;
    const std::string fifo = dir.file("scene.fifo");
    makeFifo(fifo);
    // The writer runs on its own thread because opening a fifo blocks until the other end opens
    // too. It sends the text in one write and ends it by closing.
    std::thread writer([&] {
        FILE* out = std::fopen(fifo.c_str(), "w");
        if (!out) return;
        std::fputs("tilesize 7\n# made on the fly\npos 1 2 3\n", out);
        std::fclose(out);
    });
    std::optional<std::string> text;
    // The read runs under returnsWithin with a limit of 10, and inTime records whether it came
    // back within that limit.
    const bool inTime = returnsWithin(10, fifo, [&] { text = readSceneText(fifo); });
    // Join before the checks, so the writer is done with the fifo whatever the outcome.
    writer.join();
    EXPECT_TRUE(inTime);
    ASSERT_TRUE(text.has_value());
    // sceneLinesOf applies the same lexical rules to the text, so the comment line drops out.
    EXPECT_EQ(sceneLinesOf(*text), (Lines{"tilesize 7", "pos 1 2 3"}));
}

// A missing file and a folder both give no value, while an empty file gives an empty string. This
// lets a caller tell an unreadable path from a file with nothing in it.
TEST(ReadSceneText, MissingFileOrFolderGivesNothing) {
    TempDir dir;
    EXPECT_FALSE(readSceneText(dir.file("missing.txt")).has_value());
    EXPECT_FALSE(readSceneText(dir.path).has_value());
    writeTextFile(dir.file("empty.txt"), "");
    EXPECT_EQ(readSceneText(dir.file("empty.txt")), std::optional<std::string>(""));
}

// A line beyond 1 MB ends the text before it: a file without line ends (a
// device such as /dev/zero, a corrupt file) cannot take memory without bound.
TEST(ReadSceneText, LineLongerThanOneMegabyteEndsTheText) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    writeTextFile(path, "tilesize 7\n" + std::string((1 << 20) + 1, 'x') + "\npos 1 2 3\n");
    MessageCapture messages;
    std::optional<std::string> text = readSceneText(path);
    // take() hands back the captured text and clears it, so each later check sees only its own
    // messages.
    EXPECT_EQ(messages.take(),
              "scene file " + path + " line 2: longer than 1 MB, the rest of the file is not read\n");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "tilesize 7\n");

    // Exactly 2^20 characters is accepted, and the whole file comes back: 11 bytes for 'tilesize
    // 7\n', 2^20 for the long line and 1 for its line feed, hence 12 + 2^20.
    writeTextFile(path, "tilesize 7\n" + std::string(1 << 20, 'x') + "\n");  // at the limit
    text = readSceneText(path);
    EXPECT_EQ(messages.take(), "");
    EXPECT_EQ(text->size(), 12u + (1 << 20));

    // /dev/zero never ends and has no line feed, so the very first line passes the limit. The
    // result is an empty string, not an empty optional.
    text = readSceneText("/dev/zero");
    EXPECT_EQ(messages.take(),
              "scene file /dev/zero line 1: longer than 1 MB, the rest of the file is not read\n");
    EXPECT_EQ(text, std::optional<std::string>(""));
}

TEST(ParseSceneLines, LodMemoryTakesPositiveMegabytesAndNamesARefusedLine) {
    const SceneDescription scene =
        parseSceneLines(numberedSceneLinesOf("lod_memory 512\nlod_memory -3\nlod_memory lots\nlod_memory\n"));
    // Only a positive count is kept, and it is stored in bytes: 512 << 20 = 536870912. The
    // negative, the non-numeric and the missing value each add a message to ignored naming their
    // scene line, and none of them replaces the earlier 512.
    EXPECT_EQ(scene.lodMemoryBytes, size_t{512} << 20);
    EXPECT_EQ(scene.ignored, (std::vector<std::string>{
                                 "scene line 2: lod_memory needs a positive number of megabytes: line ignored",
                                 "scene line 3: lod_memory needs a positive number of megabytes: line ignored",
                                 "scene line 4: lod_memory needs 1 values, the line has 0: line ignored"}));
}

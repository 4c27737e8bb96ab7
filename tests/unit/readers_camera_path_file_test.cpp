/*
 * Tests for reading camera path files. parseCameraPathText turns text into a CameraPath of
 * keyframes (key, x, y, z, heading, pitch), records the given file name, and sets timeKeys from an
 * optional leading "keys" line. On failure it returns false, leaves keyframes empty and writes an
 * error naming the file and the line. readCameraPathFile reads the text from disk first, so it
 * also refuses paths that are not regular files and over-long lines, and it skips a byte order
 * mark at the start.
 */
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "readers/camera_path_file.h"

namespace {

// The text mixes a comment line, an empty line, a line of only spaces and a tab, a trailing
// comment, tab separators, a CR LF ending, exponent notation and a last line with no line end;
// exactly three keyframes must come out of it.
TEST(CameraPathFile, ReadsKeyframesCommentsAndBlankLines) {
    const std::string text =
        "# a fly-along\n"
        "\n"
        "1 500000 4000000 300 45 -30   # start\n"
        "   \t\n"
        "2.5\t500100 4000100 250.5 -10 -20\r\n"
        "10 5.001e5 4.0002e6 200 725 0";  // no line end at the end
    CameraPath path;
    std::string error;
    ASSERT_TRUE(parseCameraPathText(text, "p.txt", path, error)) << error;
    ASSERT_EQ(path.keyframes.size(), 3u);
    EXPECT_EQ(path.file, "p.txt");
    EXPECT_EQ(path.keyframes[0].key, 1);
    EXPECT_EQ(path.keyframes[0].x, 500000);
    EXPECT_EQ(path.keyframes[0].pitch, -30);
    EXPECT_EQ(path.keyframes[1].key, 2.5);
    EXPECT_EQ(path.keyframes[1].z, 250.5);
    EXPECT_EQ(path.keyframes[1].heading, 350);  // -10 taken into [0, 360)
    EXPECT_EQ(path.keyframes[2].y, 4.0002e6);
    EXPECT_EQ(path.keyframes[2].heading, 5);  // 725 = 2 * 360 + 5
    // With no "keys" line, timeKeys stays false, so step keys are the default.
    EXPECT_FALSE(path.timeKeys);
}

// A "keys" line may follow comments and carry its own trailing comment; "time" sets timeKeys and
// "step" clears it.
TEST(CameraPathFile, KeysLineSaysWhatTheKeysCount) {
    const struct Case {
        const char* text;
        bool timeKeys;
    } cases[] = {{"# c\nkeys time\n0 1 2 3 4 5\n3600 1 2 3 4 5\n", true},
                 {"keys step  # the default\n1 1 2 3 4 5\n", false}};
    for (const Case& c : cases) {
        CameraPath path;
        std::string error;
        ASSERT_TRUE(parseCameraPathText(c.text, "f", path, error)) << error;
        EXPECT_EQ(path.timeKeys, c.timeKeys) << c.text;
        // x of 1 shows that the keyframe after the "keys" line was read, and that the "keys" line
        // was not taken as a keyframe.
        EXPECT_EQ(path.keyframes.front().x, 1);
    }
}

TEST(CameraPathFile, MalformedLinesAreNamedWithTheirNumber) {
    const struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 0 0 0 0 0\n2 0 0 0 0\n", "camera path f line 2: needs 6 numbers (step x y z heading pitch), the line has 5 words"},
        {"1 0 0 0 0 0 7\n", "camera path f line 1: needs 6 numbers (step x y z heading pitch), the line has 7 words"},
        {"# c\n\n1 0 0 zero 0 0\n", "camera path f line 3: 'zero' is not a finite number"},
        {"1 0 0 0 0 0x\n", "camera path f line 1: '0x' is not a finite number"},
        {"1 nan 0 0 0 0\n", "camera path f line 1: 'nan' is not a finite number"},
        {"1 0 1e400 0 0 0\n", "camera path f line 1: '1e400' is not a finite number"},
        {"1 0 0 0 0 -91\n", "camera path f line 1: pitch -91 is outside -90..90"},
        {"1 0 0 0 0 0\n3 0 0 0 0 0\n3 1 1 1 0 0\n", "camera path f line 3: key 3 does not follow 3: keys must increase"},
        {"2 0 0 0 0 0\n1.5 0 0 0 0 0\n", "camera path f line 2: key 1.5 does not follow 2: keys must increase"},
        {"1 0 0 0 0 0\nkeys time\n", "camera path f line 2: 'keys' must come before the first keyframe"},
        {"keys seconds\n1 0 0 0 0 0\n", "camera path f line 1: 'keys' takes 'step' or 'time'"},
        {"keys time step\n1 0 0 0 0 0\n", "camera path f line 1: 'keys' takes 'step' or 'time'"},
        {"", "camera path f holds no keyframe"},
        {"# only a comment\n\n", "camera path f holds no keyframe"},
    };
    for (const Case& c : cases) {
        CameraPath path;
        std::string error;
        EXPECT_FALSE(parseCameraPathText(c.text, "f", path, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(path.keyframes.empty()) << c.text;
    }
}

// A missing path, a FIFO and a directory all get the same refusal. A read-only open of a FIFO with
// no writer blocks, so the FIFO must be refused before anything is read from it.
TEST(CameraPathFile, FilesThatCannotBeReadAreRefused) {
    const std::string dir = ::testing::TempDir() + "camera_path_files";
    mkdir(dir.c_str(), 0777);
    const std::string pipe = dir + "/pipe.txt", longLine = dir + "/long.txt", good = dir + "/good.txt";
    // mkfifo fails if the path already exists, so a FIFO left over from an earlier run is removed
    // first.
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::ofstream(longLine) << "1 0 0 0 0 0\n" << std::string((1 << 20) + 10, ' ') << "\n";
    std::ofstream(good) << "1 0 0 0 0 0\n2 1 1 1 1 1\n";
    const struct Case {
        std::string file, error;
    } cases[] = {
        {dir + "/missing.txt", "camera path " + dir + "/missing.txt is missing or no regular file"},
        {pipe, "camera path " + pipe + " is missing or no regular file"},
        {dir, "camera path " + dir + " is missing or no regular file"},
        {longLine, "camera path " + longLine + " line 2: longer than 1 MB"},
    };
    for (const Case& c : cases) {
        CameraPath path;
        std::string error;
        EXPECT_FALSE(readCameraPathFile(c.file, path, error)) << c.file;
        EXPECT_EQ(error, c.error);
    }
    CameraPath path;
    std::string error;
    ASSERT_TRUE(readCameraPathFile(good, path, error)) << error;
    EXPECT_EQ(path.keyframes.size(), 2u);
    std::remove(pipe.c_str());
}

// The UTF-8 byte order mark is written before a keyframe line, and then before a "keys" line. Each
// must still be recognised, so the mark is dropped before the first line is parsed.
TEST(CameraPathFile, AByteOrderMarkBeforeTheFirstLineIsTaken) {
    const std::string dir = ::testing::TempDir() + "camera_path_files";
    mkdir(dir.c_str(), 0777);
    const std::string marked = dir + "/marked.txt";
    for (const char* first : {"1 0 0 0 0 0\n", "keys step\n1 0 0 0 0 0\n"}) {
        std::ofstream(marked) << "\xEF\xBB\xBF" << first << "2 1 1 1 1 1\n";
        CameraPath path;
        std::string error;
        ASSERT_TRUE(readCameraPathFile(marked, path, error)) << error;
        ASSERT_EQ(path.keyframes.size(), 2u);
        EXPECT_EQ(path.keyframes[0].key, 1);
    }
}

}  // namespace

// A file is written whole under its final name or not at all: every writer
// (text, GeoTIFF, NetCDF) goes through writeThroughTemporary.
#include <fstream>
#include <iterator>
#include <string>

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "output/temporary_file.h"
#include "output/text_file.h"
#include "tests/support/test_support.h"

namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything in the folder, hidden temporaries too.
int entries(const std::string& folder) {
    int count = 0;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            count += name != "." && name != "..";
        }
        closedir(listing);
    }
    return count;
}

}  // namespace

// Each case starts in a fresh folder whose result.txt holds "old". It then checks the return
// value, the error text, what result.txt holds afterwards, and that nothing else is left in the
// folder.
TEST(TemporaryFile, WrittenWholeOrNotAtAll) {
    const struct {
        const char* name;
        const char* target;  // in a fresh folder that holds "result.txt" = "old"
        bool writerSucceeds;
        const char* expectedText;  // of result.txt afterwards
        const char* expectedError;
    } cases[] = {
        {"success replaces", "result.txt", true, "new", ""},
        {"failure keeps the old file", "result.txt", false, "old", "could not write DIR/result.txt: disk full"},
        {"no folder", "missing/result.txt", true, "old",
         "could not write DIR/missing/result.txt: No such file or directory"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeTextFile(dir.file("result.txt"), "old");
        const std::string target = dir.file(c.target);
        std::string error;
        std::string temporarySeen;
        // The writer receives an open descriptor and the temporary's name. It closes the
        // descriptor itself and reports failure through its return value and why.
        const bool ok = writeThroughTemporary(
            target,
            [&](int fd, const std::string& temporary, std::string& why) {
                temporarySeen = temporary;
                // Half the text, then the writer's verdict: a failure leaves the
                // partial temporary for the helper to remove.
                const bool written = write(fd, "new", c.writerSucceeds ? 3 : 2) > 0;
                close(fd);
                if (!c.writerSucceeds) why = "disk full";
                return written && c.writerSucceeds;
            },
            error);
        std::string expectedError = c.expectedError;
        // Replaces the DIR placeholder with this case's folder path.
        if (!expectedError.empty()) expectedError.replace(expectedError.find("DIR"), 3, dir.path);
        EXPECT_EQ(ok, expectedError.empty()) << c.name;
        EXPECT_EQ(error, expectedError) << c.name;
        EXPECT_EQ(readText(dir.file("result.txt")), c.expectedText) << c.name;
        // One entry means only result.txt: no temporary remains, and the missing folder was never
        // created.
        EXPECT_EQ(entries(dir.path), 1) << c.name << ": a temporary is left";
        // When the folder is missing the writer may never be called, so temporarySeen can stay
        // empty and the check is skipped.
        if (!temporarySeen.empty()) {
            EXPECT_NE(access(temporarySeen.c_str(), F_OK), 0) << c.name;
        }
        // Checked after every case, so a case that leaves anything for removeLiveTemporaries fails
        // under its own name.
        EXPECT_EQ(removeLiveTemporaries(), 0) << c.name;
    }
}

TEST(TemporaryFile, WholeTextFilesGoThroughIt) {
    TempDir dir;
    std::string error;
    // The text must arrive byte for byte, newlines included.
    ASSERT_TRUE(writeWholeTextFile(dir.file("a.csv"), "x,y\n1,2\n", error)) << error;
    EXPECT_EQ(readText(dir.file("a.csv")), "x,y\n1,2\n");
    EXPECT_FALSE(writeWholeTextFile(dir.file("no/a.csv"), "x", error));
    // The error has the form "could not write", then the target path, then the system's reason.
    EXPECT_EQ(error, "could not write " + dir.file("no/a.csv") + ": No such file or directory");
    EXPECT_EQ(entries(dir.path), 1);
}

#include <string>

#include <gtest/gtest.h>

#include "model/file_checks.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// Only a readable regular file exists for the viewer; a pipe or a device is
// refused by name, without being opened (an open of a pipe would block).
TEST(FileChecks, RegularFilesOnlyAndPipesNeverOpened) {
    TempDir dir;
    writeTextFile(dir.file("empty.txt"), "");
    makeFifo(dir.file("pipe"));
    struct Case {
        std::string path;
        bool exists;
        std::string refusal;  // console of refuseSpecialFile
    };
    const Case cases[] = {
        {dir.file("empty.txt"), true, ""},
        {dir.file("missing.txt"), false, ""},
        {dir.path, false, ""},  // a folder: left to the callers' own handling
        {dir.file("pipe"), false, "file " + dir.file("pipe") + " is no regular file: not opened\n"},
        {"/dev/zero", false, "file /dev/zero is no regular file: not opened\n"},
    };
    for (const Case& c : cases) {
        bool exists = true, refused = false;
        std::string console;
        EXPECT_TRUE(returnsWithin(10, dir.file("pipe"), [&] {
            exists = fileExists(c.path);
            MessageCapture messages;
            refused = refuseSpecialFile(c.path);
            console = messages.text();
        })) << c.path;
        EXPECT_EQ(exists, c.exists) << c.path;
        EXPECT_EQ(refused, !c.refusal.empty()) << c.path;
        EXPECT_EQ(console, c.refusal) << c.path;
    }
}

}  // namespace

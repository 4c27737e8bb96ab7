#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/batch_shots.h"
#include "tests/support/test_support.h"

TEST(BatchNames, KeepsLowerCaseNamesEndingInTif) {
    std::vector<std::string> names = {"a.tif", "B.TIF", "c.tiff", "notes.txt", "t", "xy", "rawtif", "D.Tif"};
    std::vector<TifName> kept = keptTifNames(names);
    ASSERT_EQ(kept.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"a.tif", "a.tif"}, {"B.TIF", "b.tif"}, {"rawtif", "rawtif"}, {"D.Tif", "d.tif"}};
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].listed, expected[i].first);
        EXPECT_EQ(kept[i].kept, expected[i].second);
    }
}

TEST(ListFiles, ListsFilesButNoFolders) {
    TempDir dir;
    writeTextFile(dir.file("a.tif"), "");
    writeTextFile(dir.file("notes.txt"), "x");
    ASSERT_EQ(mkdir(dir.file("x.tif").c_str(), 0755), 0);
    std::vector<std::string> names = listFiles(dir.path);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.tif", "notes.txt"}));
    EXPECT_TRUE(listFiles(dir.file("missing")).empty());
}

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "readers/series_listing.h"
#include "tests/support/test_support.h"

TEST(NaturalOrder, SortsTablesOfNamesWhateverTheirStartingOrder) {
    const std::vector<std::vector<std::string>> sortedTables = {
        {"depth_1.tif", "depth_2.tif", "depth_9.tif", "depth_10.tif", "depth_11.tif", "depth_100.tif"},
        // case does not count, except to break a tie, where plain bytes decide
        {"A_2.tif", "a_3.tif", "B_1.tif", "b_1.tif", "b_2.tif"},
        // leading zeros: same number, the tie goes by bytes ('0' < '1')
        {"t001.tif", "t01.tif", "t1.tif", "t2.tif", "t010.tif"},
        // several numbers; numbers longer than any integer type
        {"r1_s2.tif", "r1_s10.tif", "r2_s1.tif", "x99999999999999999999999.tif", "x100000000000000000000000.tif"},
        // a prefix comes first; digits before letters as in byte order
        {"depth", "depth.tif", "depth_.tif", "depth_1", "depth_a"},
        // fractions are not understood: 5 < 10
        {"q1.5.tif", "q1.10.tif"},
        {"", "0", "00", "1"},
    };
    std::mt19937 random(7);
    for (const std::vector<std::string>& sorted : sortedTables)
        for (int round = 0; round < 5; ++round) {
            std::vector<std::string> names = sorted;
            std::shuffle(names.begin(), names.end(), random);
            sortNatural(names);
            EXPECT_EQ(names, sorted);
        }
    EXPECT_FALSE(naturalLess("depth_2.tif", "depth_2.tif"));
}

// Both orders over one folder: key n's directory order keeps every entry that
// is no folder (a pipe too), stepping's natural order regular files only.
TEST(SeriesListing, BothOrdersKeepNamesEndingInTif) {
    TempDir dir;
    for (const char* name : {"depth_10.tif", "depth_2.tif", "Depth_1.TIF", "notes.txt", "d.tiff", "dtif", "t"})
        writeTextFile(dir.file(name), "x");
    ASSERT_EQ(mkdir(dir.file("sub.tif").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe.tif").c_str(), 0644), 0);
    ASSERT_EQ(symlink("depth_2.tif", dir.file("link_3.tif").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.tif", dir.file("broken.tif").c_str()), 0);
    const std::vector<std::string> regular = {"Depth_1.TIF", "depth_2.tif", "depth_10.tif", "dtif", "link_3.tif"};
    struct Case {
        SeriesOrder order;
        std::vector<std::string> expected;
    };
    std::vector<std::string> everyEntry = regular;
    everyEntry.insert(everyEntry.end(), {"broken.tif", "pipe.tif"});
    for (const Case& c : {Case{SeriesOrder::natural, regular}, Case{SeriesOrder::directory, everyEntry}}) {
        std::vector<std::string> names{"stale"};
        std::string error;
        ASSERT_TRUE(listSeriesFiles(dir.path, c.order, names, error)) << error;
        if (c.order == SeriesOrder::directory) {
            // The order the system lists them in, unsorted.
            std::vector<std::string> listed;
            DIR* folder = opendir(dir.path.c_str());
            ASSERT_NE(folder, nullptr);
            while (dirent* entry = readdir(folder))
                if (std::find(c.expected.begin(), c.expected.end(), entry->d_name) != c.expected.end())
                    listed.push_back(entry->d_name);
            closedir(folder);
            EXPECT_EQ(listed.size(), c.expected.size());
            EXPECT_EQ(names, listed);
        } else {
            EXPECT_EQ(names, c.expected);
        }
        EXPECT_FALSE(listSeriesFiles(dir.file("missing"), c.order, names, error));
        EXPECT_EQ(error, "cannot list folder " + dir.file("missing") + ": No such file or directory");
        EXPECT_TRUE(names.empty());
    }
}

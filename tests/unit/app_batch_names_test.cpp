/*
 * Checks that keptTifNames keeps, in listed order, only names ending in "tif" in any case, each
 * paired with its lower-cased form; ".tiff", short names and other endings are dropped.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/batch_shots.h"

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

// The viewer's key table: the user guide documents exactly its rows, and every
// key reaches one action.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/key_table.h"

namespace {

// Strips only spaces, not tabs, from both ends; an empty or all-space string gives "". For
// example, "  arrow keys " becomes "arrow keys".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows (key, action) of the table under "## Keys and mouse", backticks
// taken out (the terminal shows the words plain).
std::vector<std::pair<std::string, std::string>> guideKeyRows() {
    // __FILE__ ends in tests/unit/app_key_table_test.cpp, so three parent_path steps climb from
    // the file to unit, then to tests, then to the directory that holds docs.
    const std::filesystem::path guide = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                        "docs" / "guide.md";
    std::ifstream in(guide);
    // EXPECT rather than ASSERT because this function returns a value; an unreadable guide yields
    // no rows, and the caller's ASSERT_FALSE(guide.empty()) then stops the test.
    EXPECT_TRUE(in) << guide;
    std::vector<std::pair<std::string, std::string>> rows;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // Every "## " heading sets the flag afresh: on only for the exact keys heading, off for
        // any other, so tables in later sections are not read.
        if (line.rfind("## ", 0) == 0) inSection = line == "## Keys and mouse";
        // The header row is skipped by name, and the "|---|" separator row fails the "| " prefix
        // test.
        if (!inSection || line.rfind("| ", 0) != 0 || line == "| key | action |") continue;
        std::string plain;
        for (char c : line)
            if (c != '`') plain += c;
        // The search starts at 2 to pass the leading "| "; a cell that itself contains " | " would
        // be split at its first one.
        const size_t middle = plain.find(" | ", 2);
        if (middle == std::string::npos) continue;
        // The action drops the five characters of the middle " | " and the closing " |". For "| q
        // | quit |", middle is 3, so the key is substr(2, 1) "q" and the action is substr(6, 4)
        // "quit".
        rows.emplace_back(trimmed(plain.substr(2, middle - 2)), trimmed(plain.substr(middle + 3, plain.size() - middle - 5)));
    }
    return rows;
}

TEST(KeyTable, TheGuideKeyTableListsEveryRowInOrder) {
    std::vector<std::pair<std::string, std::string>> table;
    for (const KeyRow& row : viewerKeys()) table.emplace_back(row.keys, row.help);
    const auto guide = guideKeyRows();
    ASSERT_FALSE(guide.empty());
    EXPECT_EQ(guide, table);
}

TEST(KeyTable, EveryKeyReachesOneActionAndOthersNone) {
    // Presses are keyed by the (special, code) pair, because a special code and a character may
    // share a number.
    std::set<std::pair<bool, int>> seen;
    for (const KeyRow& row : viewerKeys()) {
        EXPECT_FALSE(row.bindings.empty()) << row.keys;
        for (const KeyBinding& binding : row.bindings) {
            // insert reports false in .second when the same press was already bound by this row or
            // an earlier one.
            EXPECT_TRUE(seen.insert({binding.press.special, binding.press.code}).second) << row.keys << " bound twice";
            KeyAction action = nullptr;
            // findKeyRow returns the matching row and passes its action back through the out
            // parameter.
            EXPECT_EQ(findKeyRow(binding.press, action), &row) << row.keys;
            EXPECT_EQ(action, binding.action) << row.keys;
            EXPECT_NE(action, nullptr) << row.keys;
        }
    }
    KeyAction action = nullptr;
    EXPECT_EQ(findKeyRow({false, 'z'}, action), nullptr);
    // GLUT's special codes overlap the characters: GLUT_KEY_LEFT is 100, 'd'.
    EXPECT_EQ(findKeyRow({false, 100}, action), nullptr);
    // A special press whose code equals a character must not match that character's binding.
    EXPECT_EQ(findKeyRow({true, 'q'}, action), nullptr);
}

TEST(KeyTable, TextHasOneAlignedLinePerRow) {
    std::istringstream text(keyTableText());
    std::string line;
    for (const KeyRow& row : viewerKeys()) {
        ASSERT_TRUE(std::getline(text, line));
        EXPECT_EQ(line.rfind("  " + row.keys + " ", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - row.help.size()), row.help);
        // In other words, the help text starts at column 14: two indent blanks, ten for "arrow
        // keys", and two more.
        EXPECT_EQ(line.find(row.help), std::string("  arrow keys  ").size()) << line;  // the widest key and two blanks
    }
    // The text has exactly one line per row, with nothing after the last one.
    EXPECT_FALSE(std::getline(text, line));
}

}  // namespace

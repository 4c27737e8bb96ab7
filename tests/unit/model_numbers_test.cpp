// Words, case and whole-word numbers as every text reader takes them.
#include <gtest/gtest.h>

#include <cmath>

#include "model/numbers.h"

// Sign, leading dot and exponent are accepted. "1e-400" underflows to 0 and is taken, while
// "1e400" overflows and is refused. Only the whole word counts: no spaces, trailing text, hex,
// doubled signs or decimal comma.
TEST(FiniteWord, TakesOneWholeFiniteDecimalNumber) {
    const std::pair<const char*, double> taken[] = {
        {"12", 12}, {"+2", 2}, {"-3.5", -3.5}, {"-.5", -0.5}, {"1e3", 1000}, {"0", 0}, {"1e-400", 0},
    };
    for (const auto& [word, value] : taken) {
        const std::optional<double> read = finiteWord(word);
        ASSERT_TRUE(read.has_value()) << word;
        EXPECT_EQ(*read, value) << word;
    }
    const char* refused[] = {"", "+", "-", " 1", "1 ", "12x", "inf", "-inf", "nan", "1e400", "0x10", "+-5", "++5", "--5", "1,5"};
    for (const char* word : refused) EXPECT_FALSE(finiteWord(word).has_value()) << "'" << word << "'";
}

TEST(WordsOf, SplitsAtAnyRunOfSeparators) {
    using Words = std::vector<std::string>;
    // A run of separators splits once, and separators at either end give no empty words.
    EXPECT_EQ(wordsOf("  a\tbb \r\n c  "), (Words{"a", "bb", "c"}));
    EXPECT_EQ(wordsOf(""), Words{});
    EXPECT_EQ(wordsOf(" \t "), Words{});
    // The second argument replaces the default separators.
    EXPECT_EQ(wordsOf("0:1,,2 3", " \t,:"), (Words{"0", "1", "2", "3"}));
}

TEST(LetterCase, ChangesAsciiLettersOnly) {
    // The bytes that are not ASCII letters are left unchanged.
    EXPECT_EQ(lowerCase("Frame-01.TIF\xC3\x89"), "frame-01.tif\xC3\x89");
    EXPECT_EQ(upperCase("nd 12 ts"), "ND 12 TS");
}

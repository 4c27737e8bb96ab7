// Reading numbers and words out of text, shared by the scene, mesh, style,
// colour, time and option readers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The decimal number at start, as std::from_chars reads one (digits,
// fraction, exponent, "inf", "nan"; no leading '+', no hex forms). A number
// beyond double becomes +-infinity, one below its smallest 0. Sets *stop past
// the number (start when there is none, and the result is then 0).
double decimalPrefix(const char* start, const char* end, const char** stop = nullptr);

// The whole word as one finite decimal number: an optional '+' or '-', then
// digits, fraction and exponent ("12", "+2", "-.5", "1e3"). Nothing before or
// after it, no hex forms, no inf or nan; a number below the smallest double
// reads as decimalPrefix reads it.
std::optional<double> finiteWord(std::string_view word);

// ASCII letters made small or capital; other bytes as they are.
std::string lowerCase(std::string text);
std::string upperCase(std::string text);

// The runs of line between any of the separators; no empty words.
std::vector<std::string> wordsOf(std::string_view line, std::string_view separators = " \t\n\v\f\r");

/*
 * Text helpers: decimal parsing built on std::from_chars, with strtod for numbers out of range,
 * plus ASCII case changes and word splitting.
 */
#include "model/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <algorithm>

double decimalPrefix(const char* start, const char* end, const char** stop) {
    double value = 0.0;
    auto [after, error] = std::from_chars(start, end, value);
    // On an out-of-range number, from_chars still reports how far the number ran but leaves value
    // unset, so strtod rereads that same span. For example, "1e999" becomes infinity.
    if (stop) *stop = error == std::errc() || error == std::errc::result_out_of_range ? after : start;
    if (error == std::errc::result_out_of_range)  // overflow to infinity, underflow to 0
        return std::strtod(std::string(start, after).c_str(), nullptr);
    return error == std::errc() ? value : 0.0;
}

std::optional<double> finiteWord(std::string_view word) {
    const char* begin = word.data();
    const char* end = begin + word.size();
    // from_chars takes a '-' but no '+' of its own.
    if (begin < end && *begin == '+') {
        ++begin;
        // Without this check, "+-5" would pass as -5 once the '+' is stripped.
        if (begin < end && *begin == '-') return std::nullopt;
    }
    const char* stop = begin;
    const double value = decimalPrefix(begin, end, &stop);
    // No digits, trailing text ("12x") or an infinite result such as "1e999" each give nullopt.
    if (stop == begin || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> wordsOf(std::string_view line, std::string_view separators) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(separators, at)) != std::string_view::npos) {
        // The npos returned after the last word is clamped to the line's end.
        const size_t end = std::min(line.find_first_of(separators, at), line.size());
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

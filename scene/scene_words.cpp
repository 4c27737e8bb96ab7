#include "scene/scene_words.h"

#include <cmath>
#include <cstdint>

#include "model/numbers.h"

static const char* skipSpace(const char* p, const char* end) {
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    return p;
}

double numberOf(const std::string& word) {
    const char* end = word.data() + word.size();
    const char* start = skipSpace(word.data(), end);
    // from_chars reads decimal numbers, inf and nan, but no hex forms; it
    // takes no '+' of its own.
    if (start < end && *start == '+') {
        ++start;
        if (start < end && (*start == '-' || *start == '+')) return 0.0;
    }
    return decimalPrefix(start, end);
}

uint32_t sampleStepOf(const std::string& word) {
    const char* end = word.data() + word.size();
    const char* p = skipSpace(word.data(), end);
    bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    uint64_t step = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        step = step * 10 + static_cast<uint64_t>(*p - '0');
        if (step > UINT32_MAX) step = UINT32_MAX;  // saturate; never wraps
    }
    // Used as a divisor: no step, or one below 1, means every cell.
    if (negative || step == 0) return 1;
    return static_cast<uint32_t>(step);
}

float colorComponent(const std::string& word) {
    double v = numberOf(word);
    if (std::isnan(v) || v >= 255) v = 255;
    if (v < 0) v = 0;
    return static_cast<float>(v / 255);
}

double angleOf(const std::string& word) {
    // An infinite or NaN angle stays NaN: the view is then undefined, as written.
    return std::fmod(numberOf(word), 360.0);
}

int windowSizeOf(const std::string& word) {
    double v = numberOf(word);
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(v);
}

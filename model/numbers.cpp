#include "model/numbers.h"

#include <charconv>
#include <cstdlib>
#include <string>

double decimalPrefix(const char* start, const char* end, const char** stop) {
    double value = 0.0;
    auto [after, error] = std::from_chars(start, end, value);
    if (stop) *stop = error == std::errc() || error == std::errc::result_out_of_range ? after : start;
    if (error == std::errc::result_out_of_range)  // overflow to infinity, underflow to 0
        return std::strtod(std::string(start, after).c_str(), nullptr);
    return error == std::errc() ? value : 0.0;
}

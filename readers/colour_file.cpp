/*
 * Parses gdaldem-style colour text line by line into a ColourTable: each line is split into
 * fields, its colour checked by parseColour and its value read as a number, a percentage or nv.
 * resolveColourTable later turns the table into a 256-entry ramp once min and max are known.
 * readColourFile only loads the bytes and hands them to parseColourText, so both report errors the
 * same way.
 */
#include "model/numbers.h"
#include "readers/colour_file.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {


std::vector<std::string> splitFields(const std::string& line) { return wordsOf(line, " \t,:"); }

// The whole word must parse: '12a', '-1', '256' and an empty word all give nullopt.
std::optional<uint8_t> component(const std::string& word) {
    int value = -1;
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || stop != end || value < 0 || value > 255) return std::nullopt;
    return static_cast<uint8_t>(value);
}

struct NamedColour {
    const char* name;
    Rgb colour;
};

const NamedColour namedColours[] = {
    {"black", {0, 0, 0}},       {"white", {255, 255, 255}},  {"red", {255, 0, 0}},
    {"green", {0, 255, 0}},     {"blue", {0, 0, 255}},       {"yellow", {255, 255, 0}},
    {"cyan", {0, 255, 255}},    {"magenta", {255, 0, 255}},  {"grey", {128, 128, 128}},
    {"gray", {128, 128, 128}},  {"orange", {255, 128, 0}},   {"aqua", {100, 128, 255}},
    {"indigo", {0, 128, 255}},  {"violet", {128, 0, 255}},   {"purple", {128, 0, 255}},
    {"brown", {180, 77, 25}},
};

// Names are matched after lowering case, so 'Red' and 'RED' both find red.
std::optional<Rgb> colourByName(const std::string& word) {
    const std::string lower = lowerCase(word);
    for (const NamedColour& named : namedColours)
        if (lower == named.name) return named.colour;
    return std::nullopt;
}

// A word as it can be shown on a terminal: bytes outside printable ASCII as
// \xNN, and no more than the first 40 bytes of a long one (a binary file
// read as colours has words of any length).
std::string printable(const std::string& word) {
    constexpr size_t kShown = 40;
    std::string shown;
    for (size_t k = 0; k < word.size() && k < kShown; ++k) {
        const unsigned char c = static_cast<unsigned char>(word[k]);
        if (c >= 32 && c < 127) {
            shown += static_cast<char>(c);
        } else {
            char escaped[5];
            // Five bytes hold the four characters of \xNN and the terminator.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    if (word.size() > kShown) shown += "...";
    return shown;
}

bool isNoDataWord(const std::string& word) {
    return word.size() == 2 && std::tolower(static_cast<unsigned char>(word[0])) == 'n' &&
           std::tolower(static_cast<unsigned char>(word[1])) == 'v';
}

// One entry's colour and alpha from the fields after the value, or an error.
struct ParsedColour {
    Rgb colour;
    uint8_t alpha = 255;
    std::string error;
};

// One or two fields whose first is not a number are a name with an optional alpha; three or four
// fields are numbers; any other count is an error, so '7 12 13' fails as 2 colour fields.
ParsedColour parseColour(const std::vector<std::string>& fields) {
    ParsedColour parsed;
    size_t count = fields.size() - 1;  // fields[0] is the value
    std::vector<std::string> numbers;
    if (count >= 1 && count <= 2 && !component(fields[1])) {
        std::optional<Rgb> named = colourByName(fields[1]);
        if (!named) {
            parsed.error = "unknown colour '" + printable(fields[1]) + "'";
            return parsed;
        }
        parsed.colour = *named;
        if (count == 2) numbers = {fields[2]};
    } else if (count == 3 || count == 4) {
        numbers.assign(fields.begin() + 1, fields.end());
    } else {
        parsed.error = std::to_string(count) + " colour field" + (count == 1 ? "" : "s") +
                       ", expected red green blue [alpha] or a colour name";
        return parsed;
    }
    std::vector<uint8_t> values;
    for (const std::string& word : numbers) {
        std::optional<uint8_t> value = component(word);
        if (!value) {
            parsed.error = "colour component '" + printable(word) + "' is not a whole number 0..255";
            return parsed;
        }
        values.push_back(*value);
    }
    if (values.size() >= 3) parsed.colour = {values[0], values[1], values[2]};
    // A single number is the alpha after a name; a fourth number is the alpha after red, green and
    // blue.
    if (values.size() == 4 || values.size() == 1) parsed.alpha = values.back();
    return parsed;
}

}  // namespace

ColourFileResult parseColourText(const std::string& text, const std::string& name) {
    ColourFileResult result;
    ColourTable table;
    size_t lineStart = 0;
    // '<=' lets the last line without a newline, or empty text, still be visited as one line.
    for (int lineNumber = 1; lineStart <= text.size(); ++lineNumber) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // Cutting the comment first also drops a CR that follows it; the next step drops a CR left
        // at the end.
        size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields = splitFields(line);
        if (fields.empty()) continue;

        auto fail = [&](const std::string& what) {
            result.error = name + " line " + std::to_string(lineNumber) + ": " + what;
            return result;
        };
        // The colour is checked before the value, so a line wrong in both is reported for its
        // colour.
        ParsedColour parsed = parseColour(fields);
        if (!parsed.error.empty()) return fail(parsed.error);
        // An nv line adds no entry; a later nv line replaces an earlier one's colour and
        // transparency.
        if (isNoDataWord(fields[0])) {
            table.hasNoData = true;
            table.noDataColour = parsed.colour;
            table.noDataTransparent = parsed.alpha == 0;
            continue;
        }
        ColourEntry entry;
        entry.colour = parsed.colour;
        std::string valueWord = fields[0];
        // '50%' becomes the percentage 50; a lone '%' keeps its sign and is passed on as it
        // stands.
        if (valueWord.size() > 1 && valueWord.back() == '%') {
            entry.isPercent = true;
            valueWord.pop_back();
        }
        std::optional<double> value = finiteWord(valueWord);
        if (!value) return fail("value '" + printable(fields[0]) + "' is not a number, a percentage or nv");
        entry.value = *value;
        table.entries.push_back(entry);
    }
    // Only value entries count; the table is moved into the result only when this passes.
    if (table.entries.size() < 2) {
        result.error = name + ": " + std::to_string(table.entries.size()) +
                       " colour entries with a value, at least two are needed";
        return result;
    }
    result.table = std::move(table);
    return result;
}

ColourFileResult readColourFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string text;
    bool readable = file != nullptr;
    if (file) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        readable = !std::ferror(file);  // a folder opens but cannot be read
        std::fclose(file);
    }
    if (!readable) {
        ColourFileResult result;
        result.error = path + ": colour file cannot be read";
        return result;
    }
    return parseColourText(text, path);
}

ColourRamp resolveColourTable(const ColourTable& table, double min, double max) {
    // Non-finite bounds collapse to 0, giving a ramp of the colour at 0 everywhere.
    if (!std::isfinite(min) || !std::isfinite(max)) min = max = 0;
    struct Stop {
        double value;
        Rgb colour;
    };
    std::vector<Stop> stops;
    for (const ColourEntry& entry : table.entries) {
        // Weighted sums, not min + t x (max - min): the span of two finite
        // bounds may overflow.
        double p = entry.value / 100;
        // With min 10, max 30 and '50%', p is 0.5 and the value is 10 x 0.5 + 30 x 0.5 = 20.
        double value = entry.isPercent ? min * (1 - p) + max * p : entry.value;
        // A value that comes out NaN, as infinity minus infinity can, gives no stop.
        if (!std::isnan(value)) stops.push_back({value, entry.colour});
    }
    // Stable, so entries with equal values keep file order; at such a step lower_bound finds the
    // first of them.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.value < b.value; });

    ColourRamp ramp;
    ramp.name = "colour file";
    if (table.hasNoData) {
        ramp.noDataColour = table.noDataColour;
        ramp.noDataTransparent = table.noDataTransparent;
    }
    if (stops.empty()) return ramp;
    for (int i = 0; i < 256; ++i) {
        double t = i / 255.0;
        // Sample i lies at i / 255 of the span: i 0 is min, i 255 is max.
        double v = min * (1 - t) + max * t;
        auto above = std::lower_bound(stops.begin(), stops.end(), v,
                                      [](const Stop& s, double x) { return s.value < x; });
        // Samples at or below the first stop take its colour; those above the last stop take the
        // last one's.
        if (above == stops.begin()) {
            ramp.entries[i] = stops.front().colour;
        } else if (above == stops.end()) {
            ramp.entries[i] = stops.back().colour;
        } else {
            const Stop& low = *(above - 1);
            const Stop& high = *above;
            // Halves: the difference of two finite values may overflow.
            double f = (0.5 * v - 0.5 * low.value) / (0.5 * high.value - 0.5 * low.value);
            // Rounded to nearest: from 0 to 255 at f 0.25 gives 63.75, stored as 64.
            auto mix = [f](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + f * (b - a))); };
            ramp.entries[i] = {mix(low.colour.r, high.colour.r), mix(low.colour.g, high.colour.g),
                               mix(low.colour.b, high.colour.b)};
        }
    }
    return ramp;
}

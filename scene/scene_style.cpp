/*
 * Checks one style line against the kind of layer it would apply to, and turns it into a StyleLine
 * or an error. parseStyleLine splits the words once. parseWords then picks a parser for the
 * keyword, which fills a StyleLine and stores it in the Parser's result, or fails through
 * Parser::fail. Afterwards withIgnoredWords adds a note when a used line has leftover words. Every
 * error and note starts with 'scene line N: ', so callers print and keep them as they are.
 */
#include "scene/scene_style.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "model/colour_ramp.h"
#include "model/numbers.h"
#include "model/file_checks.h"
#include "scene/scene_lines.h"
#include "scene/scene_words.h"

namespace {

using Words = std::vector<std::string>;

const char* targetName(StyleTarget target) {
    switch (target) {
        case StyleTarget::Grid: return "grid";
        case StyleTarget::Mesh: return "mesh";
        case StyleTarget::Vector: return "vector";
        case StyleTarget::VectorField: return "vector_field";
        case StyleTarget::TifDir: return "tif_dir";
        case StyleTarget::MeshResult: return "mesh_result";
        case StyleTarget::None: break;
    }
    // Used only in messages; None and any value outside the cases give 'no'.
    return "no";
}

// Whether numberOf finds a number at the start of the word at all (it gives
// 0 both for "0" and for "abc"); the same leading blanks and sign rules.
bool hasLeadingNumber(const std::string& word) {
    const char* p = word.data();
    const char* end = p + word.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    // A '+' followed at once by another sign means no number, so '+-3' and '++3' fail. The rest
    // goes to decimalPrefix, and a number counts as found when stop moved past p. Only the start
    // is looked at, so '10x' has a number.
    if (p < end && *p == '+') {
        ++p;
        if (p < end && (*p == '-' || *p == '+')) return false;
    }
    const char* stop = p;
    decimalPrefix(p, end, &stop);
    return stop != p;
}

struct Parser {
    const Words& words;
    int lineNumber;
    StyleResult result;

    StyleResult fail(const std::string& what) {
        // Clears any line set earlier, so a failed result never carries a StyleLine.
        result.line.reset();
        result.error = "scene line " + std::to_string(lineNumber) + ": " + what;
        return result;
    }

    // The number in word, when it has one and it is finite.
    std::optional<double> finiteNumber(const std::string& word) const {
        // A word passes only if it starts with a number and that value is neither infinite nor
        // NaN; '' and 'abc' both fail.
        if (!hasLeadingNumber(word)) return std::nullopt;
        double value = numberOf(word);
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    }
};

bool isBuiltInRamp(const std::string& name) {
    // An exact, case-sensitive match.
    for (const std::string& builtIn : builtInRampNames())
        if (name == builtIn) return true;
    return false;
}

std::string builtInList() {
    std::string list;
    for (const std::string& name : builtInRampNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

StyleResult parseRamp(Parser& p, StyleLine& style, StyleTarget target) {
    const Words& w = p.words;
    if (target == StyleTarget::Vector)
        return p.fail(std::string("ramp does not apply to a ") + targetName(target) +
                      " layer (only grid, tif_dir, vector_field, mesh and mesh_result)");
    if (w.size() < 3)
        return p.fail("ramp needs a ramp name or colour file, then <min> <max>, auto or series");
    // A built-in name is tried before any file, so a file named like a built-in ramp is never read
    // as a colour file. An empty word, made by two spaces, is refused without looking for a file.
    if (isBuiltInRamp(w[1])) {
        style.rampName = w[1];
    } else if (!w[1].empty() && fileExists(w[1])) {
        style.rampFile = w[1];
    } else {
        return p.fail("unknown ramp '" + w[1] + "': neither a built-in ramp (" + builtInList() +
                      ") nor a readable colour file");
    }
    // Word 2 picks the range. 'auto' and 'series' take 3 words. Anything else must be a fixed min
    // and max in words 2 and 3, so '<name> 0 100' gives Fixed 0..100.
    if (w[2] == "auto") {
        style.range = RampRange::Auto;
    } else if (w[2] == "series") {
        if (target != StyleTarget::TifDir && target != StyleTarget::MeshResult)
            return p.fail("ramp ... series is only for a tif_dir or mesh_result layer");
        style.range = RampRange::Series;
    } else {
        if (w.size() < 4) return p.fail("ramp needs <min> <max>, auto or series after '" + w[1] + "'");
        std::optional<double> min = p.finiteNumber(w[2]), max = p.finiteNumber(w[3]);
        if (!min) return p.fail("ramp min '" + w[2] + "' is not a finite number (nor auto or series)");
        if (!max) return p.fail("ramp max '" + w[3] + "' is not a finite number");
        style.range = RampRange::Fixed;
        style.min = *min;
        style.max = *max;
    }
    p.result.line = style;
    return p.result;
}

StyleResult parseMode(Parser& p, StyleLine& style, StyleTarget target) {
    // Modes are 0..6 for grid and tif_dir, 0..3 for mesh and mesh_result, and 0..2 for vector.
    // vector_field gets -1, so it has no mode.
    int highest = target == StyleTarget::Grid || target == StyleTarget::TifDir ? 6
                  : target == StyleTarget::Mesh || target == StyleTarget::MeshResult ? 3
                  : target == StyleTarget::Vector                             ? 2
                                                                              : -1;
    if (highest < 0) return p.fail(std::string("mode does not apply to a ") + targetName(target) + " layer");
    if (p.words.size() < 2) return p.fail("mode needs a number");
    std::optional<double> mode = p.finiteNumber(p.words[1]);
    // The floor test refuses fractions, so '2.5' fails while '2.0' is taken as mode 2.
    if (!mode || *mode != std::floor(*mode) || *mode < 0 || *mode > highest)
        return p.fail("mode '" + p.words[1] + "' is not a whole number 0.." + std::to_string(highest) + " for a " +
                      targetName(target) + " layer");
    style.mode = static_cast<int>(*mode);
    p.result.line = style;
    return p.result;
}

// One number greater than 0 in word 1 (arrows, exaggerate).
StyleResult parsePositive(Parser& p, StyleLine& style, const std::string& what, double& into) {
    if (p.words.size() < 2) return p.fail(p.words[0] + " needs a " + what);
    std::optional<double> value = p.finiteNumber(p.words[1]);
    if (!value || *value <= 0)
        return p.fail(p.words[0] + " " + what + " '" + p.words[1] + "' is not a number greater than 0");
    // into refers to a field of style, so it must be written before style is copied into the
    // result.
    into = *value;
    p.result.line = style;
    return p.result;
}

StyleResult parseLight(Parser& p, StyleLine& style) {
    if (p.words.size() < 3) return p.fail("light needs <azimuth> <altitude> in degrees");
    std::optional<double> azimuth = p.finiteNumber(p.words[1]), altitude = p.finiteNumber(p.words[2]);
    if (!azimuth) return p.fail("light azimuth '" + p.words[1] + "' is not a finite number");
    // Azimuth may be any finite number; altitude must lie in 0..90, both ends included.
    if (!altitude || *altitude < 0 || *altitude > 90)
        return p.fail("light altitude '" + p.words[2] + "' is not a number 0..90");
    style.azimuth = *azimuth;
    style.altitude = *altitude;
    p.result.line = style;
    return p.result;
}

// Words a used line takes, keyword included (label takes them all).
size_t wordsTaken(const StyleLine& style, size_t wordCount) {
    switch (style.kind) {
        // A fixed ramp takes min and max, so 4 words, while auto and series take 3. Mode, arrows
        // and exaggerate take one value, so 2.
        case StyleKind::Ramp: return style.range == RampRange::Fixed ? 4 : 3;
        case StyleKind::Light: return 3;
        case StyleKind::Label: return wordCount;
        default: return 2;
    }
}

// The note of a used line that has non-empty words after its last argument.
StyleResult withIgnoredWords(StyleResult result, const Words& words, int lineNumber) {
    // A refused line keeps its error and gets no note.
    if (!result.line) return result;
    const size_t taken = wordsTaken(*result.line, words.size());
    std::string ignored;
    // Empty words are skipped, so extra spaces alone cause no note. For example, 'mode 2 x y' gets
    // the note "mode takes nothing after '2': 'x y' ignored".
    for (size_t k = taken; k < words.size(); ++k)
        if (!words[k].empty()) ignored += (ignored.empty() ? "" : " ") + words[k];
    if (!ignored.empty())
        result.note = "scene line " + std::to_string(lineNumber) + ": " + words[0] + " takes nothing after '" +
                      words[taken - 1] + "': '" + ignored + "' ignored";
    return result;
}

}  // namespace

bool isStyleKeyword(const std::string& word) {
    return word == "ramp" || word == "label" || word == "mode" || word == "arrows" || word == "light" ||
           word == "exaggerate";
}

// light and exaggerate are scene-wide, so they are accepted before any layer line.
bool styleKeywordNeedsLayer(const std::string& keyword) {
    return keyword == "ramp" || keyword == "label" || keyword == "mode" || keyword == "arrows";
}

std::string noLayerMessage(int lineNumber, const std::string& keyword) {
    return "scene line " + std::to_string(lineNumber) + ": " + keyword + " has no layer line above it";
}

// The line's words parsed, without the note on ignored words.
static StyleResult parseWords(const Words& words, int lineNumber, StyleTarget target) {
    Parser p{words, lineNumber, {}};
    if (words.empty() || !isStyleKeyword(words[0]))
        return p.fail("'" + (words.empty() ? std::string() : words[0]) + "' is not a style keyword");
    const std::string& keyword = words[0];
    // This error is set without fail; the line is still empty because nothing has filled the
    // result yet.
    if (styleKeywordNeedsLayer(keyword) && target == StyleTarget::None) {
        p.result.error = noLayerMessage(lineNumber, keyword);
        return p.result;
    }
    StyleLine style;
    style.lineNumber = lineNumber;
    if (keyword == "ramp") {
        style.kind = StyleKind::Ramp;
        return parseRamp(p, style, target);
    }
    if (keyword == "label") {
        style.kind = StyleKind::Label;
        // Non-empty words are joined with one space, so 'label  A  B' gives the label 'A B'.
        for (size_t k = 1; k < words.size(); ++k)
            if (!words[k].empty()) style.label += (style.label.empty() ? "" : " ") + words[k];
        if (style.label.empty()) return p.fail("label has no text");
        p.result.line = style;
        return p.result;
    }
    if (keyword == "mode") {
        style.kind = StyleKind::Mode;
        return parseMode(p, style, target);
    }
    if (keyword == "arrows") {
        style.kind = StyleKind::Arrows;
        // The target is checked here because parsePositive knows nothing of layers.
        if (target != StyleTarget::VectorField && target != StyleTarget::MeshResult)
            return p.fail(std::string("arrows does not apply to a ") + targetName(target) +
                          " layer (only vector_field and mesh_result)");
        return parsePositive(p, style, "scale", style.arrowScale);
    }
    if (keyword == "light") {
        style.kind = StyleKind::Light;
        return parseLight(p, style);
    }
    // Every other keyword has returned above, so only exaggerate gets here.
    style.kind = StyleKind::Exaggerate;
    return parsePositive(p, style, "factor", style.exaggeration);
}

StyleResult parseStyleLine(const std::string& line, int lineNumber, StyleTarget target) {
    const Words words = splitWords(line);
    // One word list feeds both the parse and the check for ignored words, so word positions agree
    // between them.
    return withIgnoredWords(parseWords(words, lineNumber, target), words, lineNumber);
}

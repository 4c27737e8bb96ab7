/*
 * Turns a scene file into the lines the parser works on. readSceneText reads the raw text with
 * readBoundedLine. numberedSceneLinesOf cuts comments and drops blank lines, keeping each kept
 * line's 1-based number in the file. splitWords cuts a kept line at single spaces. The read*
 * functions chain reading and cutting and print a message for an unreadable file; the variants
 * without numbers only drop the numbers.
 */
#include "scene/scene_lines.h"

#include <cstdio>
#include <utility>

#include "model/bounded_lines.h"
#include "model/messages.h"

static bool hasVisibleCharacter(const std::string& line) {
    for (char c : line)
        if (c != ' ' && c != '\t') return true;
    return false;
}

std::optional<std::string> readSceneText(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    // A failed open and a read error give the same empty result, which readNumberedSceneLines
    // reports as a file not found.
    if (!file) return std::nullopt;
    std::string text, line;
    for (long long lineNumber = 1;; ++lineNumber) {
        // Each pass appends the line without its end. A newline end adds exactly one '\n' back, so
        // a last line without a newline gets none. Any other end stops the loop after keeping the
        // partial line.
        LineEnd end = readBoundedLine(file, line);
        // A too-long line is dropped whole, while everything read before it is kept.
        if (end == LineEnd::tooLong) {
            emitMessage(MessageKind::Problem,
                        "scene file %s line %lld: longer than 1 MB, the rest of the file is not read\n",
                        path.c_str(), lineNumber);
            break;
        }
        text += line;
        if (end != LineEnd::newline) break;
        text += '\n';
    }
    // fopen succeeds on a folder under Linux; reading tells it apart.
    bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) return std::nullopt;
    return text;
}

std::vector<NumberedLine> numberedSceneLinesOf(const std::string& text) {
    std::vector<NumberedLine> lines;
    int number = 1;
    std::string buffer;
    bool inComment = false;
    bool pendingCR = false;  // a CR belongs to the line only if no LF follows
    auto endLine = [&] {
        if (hasVisibleCharacter(buffer)) lines.push_back({number, buffer});
        buffer.clear();
        inComment = false;
    };
    // The number grows on every LF, including those of dropped blank and comment lines, so a kept
    // line's number is its place in the file.
    for (char c : text) {
        // For example, 'a\r\nb' gives lines 'a' and 'b', but 'a\rb' gives one line 'a\rb'. Since a
        // CR counts as visible, a line holding only a CR is kept.
        if (pendingCR) {
            pendingCR = false;
            if (c != '\n' && !inComment) buffer += '\r';
        }
        if (c == '\n') {
            endLine();
            ++number;
        } else if (inComment) {
            continue;
        } else if (c == '\r') {
            pendingCR = true;
        } else if (c == '#') {
            inComment = true;
        } else if (c == '\t') {
            buffer += ' ';
        } else {
            buffer += c;
        }
    }
    if (pendingCR && !inComment) buffer += '\r';
    endLine();
    return lines;
}

std::vector<std::string> sceneLinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (NumberedLine& line : numberedSceneLinesOf(text)) lines.push_back(std::move(line.text));
    return lines;
}

std::vector<NumberedLine> readNumberedSceneLines(const std::string& path) {
    std::optional<std::string> text = readSceneText(path);
    if (!text) {
        emitMessage(MessageKind::Problem, "ERROR parsing: file '%s' was not found\n", path.c_str());
        return {};
    }
    return numberedSceneLinesOf(*text);
}

std::vector<std::string> readSceneLines(const std::string& path) {
    std::vector<std::string> lines;
    for (NumberedLine& line : readNumberedSceneLines(path)) lines.push_back(std::move(line.text));
    return lines;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
        // Only single spaces separate words. For example, 'a  b ' gives 'a', '' and 'b': the
        // doubled space leaves an empty word, the final space none.
        size_t space = line.find(' ', start);
        if (space == std::string::npos) {
            if (start < line.size()) words.push_back(line.substr(start));
            break;
        }
        words.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

std::string fileNameOf(const std::string& path) {
    // A backslash wins over any slash, so 'x/y\z/f' gives 'z/f'.
    size_t separator = path.rfind('\\');
    if (separator == std::string::npos) separator = path.rfind('/');
    if (separator == std::string::npos) return path;
    return path.substr(separator + 1);
}

#include "scene/scene_lines.h"

#include <cstdio>
#include <utility>

static bool hasVisibleCharacter(const std::string& line) {
    for (char c : line)
        if (c != ' ' && c != '\t') return true;
    return false;
}

std::vector<std::string> readSceneLines(const std::string& path) {
    std::vector<std::string> lines;
    for (NumberedLine& line : readNumberedSceneLines(path)) lines.push_back(std::move(line.text));
    return lines;
}

std::vector<NumberedLine> readNumberedSceneLines(const std::string& path) {
    std::vector<NumberedLine> lines;
    int number = 1;
    // Binary mode: a CR before LF is dropped by hand, so CR LF files read the
    // same on every platform.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::printf("ERROR parsing: file '%s' was not found\n", path.c_str());
        std::fflush(stdout);
        return lines;
    }
    std::string buffer;
    bool inComment = false;
    bool pendingCR = false;  // a CR belongs to the line only if no LF follows
    auto endLine = [&] {
        if (hasVisibleCharacter(buffer)) lines.push_back({number, buffer});
        buffer.clear();
        inComment = false;
    };
    int c;
    while ((c = std::fgetc(file)) != EOF) {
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
            buffer += static_cast<char>(c);
        }
    }
    if (pendingCR && !inComment) buffer += '\r';
    endLine();
    std::fclose(file);
    return lines;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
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
    size_t separator = path.rfind('\\');
    if (separator == std::string::npos) separator = path.rfind('/');
    if (separator == std::string::npos) return path;
    return path.substr(separator + 1);
}

bool fileExists(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    // fopen succeeds on a folder under Linux; reading tells it apart.
    std::fgetc(file);
    bool readable = !std::ferror(file);
    std::fclose(file);
    return readable;
}

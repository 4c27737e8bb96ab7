// Lexical level of the scene file: lines without comments, words, file names.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The whole text of the file, opened and read once (so a pipe may be the
// scene); nothing when it cannot be opened or read (a folder). A line longer
// than 1 MB ends the text before it, with a message naming file and line.
std::optional<std::string> readSceneText(const std::string& path);

// Kept lines of a scene text in order: comments cut, tabs turned into
// spaces, blank lines dropped. CR LF counts as LF; a CR alone is a character.
std::vector<std::string> sceneLinesOf(const std::string& text);

// sceneLinesOf(readSceneText(path)); prints a message and returns nothing if
// the file cannot be read.
std::vector<std::string> readSceneLines(const std::string& path);

// The same lines with their number in the file (1-based), for messages.
struct NumberedLine {
    int number = 0;
    std::string text;
};
std::vector<NumberedLine> numberedSceneLinesOf(const std::string& text);
std::vector<NumberedLine> readNumberedSceneLines(const std::string& path);

// Cuts at every space; empty words stay, except an empty last piece.
std::vector<std::string> splitWords(const std::string& line);

// Part after the last backslash, or else after the last slash, or the path.
std::string fileNameOf(const std::string& path);

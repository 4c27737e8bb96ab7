// Lexical level of the scene file: lines without comments, words, file names.
#pragma once

#include <string>
#include <vector>

// Kept lines of the file in order: comments cut, tabs turned into spaces,
// blank lines dropped. Prints a message and returns nothing if unreadable.
std::vector<std::string> readSceneLines(const std::string& path);

// The same lines with their number in the file (1-based), for messages.
struct NumberedLine {
    int number = 0;
    std::string text;
};
std::vector<NumberedLine> readNumberedSceneLines(const std::string& path);

// Cuts at every space; empty words stay, except an empty last piece.
std::vector<std::string> splitWords(const std::string& line);

// Part after the last backslash, or else after the last slash, or the path.
std::string fileNameOf(const std::string& path);

// True when the file can be opened for reading (a folder cannot).
bool fileExists(const std::string& path);

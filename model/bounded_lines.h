// Line reading that never holds more than a fixed length of one line: a file
// without line ends (a device, a corrupt or huge file) cannot claim memory
// beyond that.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Longest line a scene or mesh file may have.
constexpr size_t maxLineBytes = size_t(1) << 20;

enum class LineEnd {
    newline,     // the line ended with '\n'
    endOfInput,  // the input ended (or failed) before a '\n'
    tooLong      // more than limit bytes without '\n'; the file stands inside the line
};

// Reads the next line of file without its '\n' into line (at most limit bytes).
LineEnd readBoundedLine(FILE* file, std::string& line, size_t limit = maxLineBytes);

// Drops a UTF-8 byte-order mark from the start of a file's first line: some
// editors write one, and it is no part of the text.
void dropByteOrderMark(std::string& firstLine);

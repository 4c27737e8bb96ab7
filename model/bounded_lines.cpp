/*
 * Reads lines byte by byte under a length cap and strips a UTF-8 byte-order mark.
 */
#include "model/bounded_lines.h"

LineEnd readBoundedLine(FILE* file, std::string& line, size_t limit) {
    line.clear();
    for (;;) {
        int c = getc_unlocked(file);
        if (c == EOF) return LineEnd::endOfInput;
        if (c == '\n') return LineEnd::newline;
        // Checked after the newline test, so a line of exactly limit bytes still ends as newline.
        if (line.size() >= limit) return LineEnd::tooLong;
        line.push_back(static_cast<char>(c));
    }
}

void dropByteOrderMark(std::string& firstLine) {
    if (firstLine.compare(0, 3, "\xEF\xBB\xBF") == 0) firstLine.erase(0, 3);
}

/*
 * Wraps text into lines. The text is first split at every line-break form into paragraphs, and
 * then words are added to a line while the caller's width function keeps it within maxWidth. A
 * word wider than maxWidth still gets a line of its own. The last allowed line takes one more word
 * even when that word overflows, so a caller can see that the line overflowed, and everything
 * after it is dropped.
 */
#include "geometry/text_lines.h"

#include <algorithm>

namespace {

// The length of the line break at text[i], 0 when there is none.
size_t lineBreakAt(const std::string& text, size_t i) {
    const char c = text[i];
    // CR LF counts as a single break.
    if (c == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    // Multi-byte breaks are the UTF-8 forms of the Unicode next-line, line-separator and
    // paragraph-separator characters; near the end of the text, compare sees a shorter substring,
    // so the match simply fails.
    if (text.compare(i, 2, "\xC2\x85") == 0) return 2;
    if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) return 3;
    return 0;
}

std::vector<std::string> paragraphs(const std::string& text) {
    // Starts with one empty paragraph: empty text yields one empty paragraph, and a trailing break
    // yields a trailing empty one.
    std::vector<std::string> result(1);
    for (size_t i = 0; i < text.size();) {
        if (const size_t length = lineBreakAt(text, i)) {
            result.emplace_back();
            i += length;
        } else {
            result.back() += text[i++];
        }
    }
    return result;
}

bool isGap(char c) { return c == ' ' || c == '\t'; }

size_t pastGap(const std::string& text, size_t i) {
    while (i < text.size() && isGap(text[i])) ++i;
    return i;
}

// The end of the gap at i and the word after it.
size_t pastWord(const std::string& text, size_t i) {
    i = pastGap(text, i);
    while (i < text.size() && !isGap(text[i])) ++i;
    return i;
}

}  // namespace

std::vector<std::string> textLines(const std::string& text, int maxWidth, size_t maxLines,
                                   const std::function<int(const std::string&)>& width) {
    // A maxLines of 0 is treated as 1.
    maxLines = std::max<size_t>(maxLines, 1);
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs(text)) {
        // The paragraph's first line keeps its leading spaces; the others
        // start at a word.
        size_t start = 0;
        // As a do-while, an empty paragraph still produces one empty line.
        do {
            if (lines.size() >= maxLines) return lines;
            const bool last = lines.size() + 1 == maxLines;
            size_t end = pastWord(paragraph, start);
            std::string line = paragraph.substr(start, end - start);
            int lineWidth = width(line);
            while (end < paragraph.size() && !(last && lineWidth > maxWidth)) {
                const size_t next = pastWord(paragraph, end);
                std::string longer = paragraph.substr(start, next - start);
                const int longerWidth = width(longer);
                if (longerWidth > maxWidth && !last) break;
                line = std::move(longer);
                lineWidth = longerWidth;
                end = next;
            }
            lines.push_back(std::move(line));
            // Skips the gap so that the next line starts at a word.
            start = pastGap(paragraph, end);
        } while (start < paragraph.size());
    }
    return lines;
}

bool hasVisibleText(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = lineBreakAt(text, i);
        // Any character that is neither part of a line break nor a space or tab counts as visible.
        if (length == 0 && !isGap(text[i])) return true;
        i += std::max<size_t>(length, 1);
    }
    return false;
}

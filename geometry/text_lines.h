// Text broken into lines for the legends' titles and the frame label: at its
// own line breaks, and between words where a line would be too wide.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The lines of text, none wider than maxWidth pixels as width() measures
// them, where words allow. A line break (LF, CR LF, CR, VT, FF, NEL, U+2028,
// U+2029) always starts a new line, an empty one between two breaks. Lines
// otherwise break between words, at a run of spaces and tabs that the break
// drops; within a line such runs stay as they are (rasterText draws a tab as
// a space), so text that fits comes back unchanged. A word wider than
// maxWidth takes a line of its own. At most maxLines lines (at least one):
// the last one also takes the words that follow it in its paragraph up to
// the first it cannot hold, whose start then shows where the text was cut;
// the rest is left out.
std::vector<std::string> textLines(const std::string& text, int maxWidth, size_t maxLines,
                                   const std::function<int(const std::string&)>& width);

// Whether text has anything but spaces, tabs and line breaks.
bool hasVisibleText(const std::string& text);

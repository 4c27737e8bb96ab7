/*
 * Reads a camera path: text with one keyframe per line, as "key x y z heading pitch", and an
 * optional "keys step" or "keys time" line before them. readCameraPathFile loads the file,
 * bounding each line's length, and hands the text to parseCameraPathText. The parser strips
 * comments from '#' on, checks each line and reports the first bad one by its number. Keys must
 * strictly increase, and at least one keyframe is required.
 */
#include "readers/camera_path_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "model/numbers.h"
#include "model/bounded_lines.h"
#include "model/file_checks.h"

namespace {

std::string numberText(double value) {
    char text[32];
    // Up to 10 significant digits keep keys in messages short, e.g. 2.5 rather than 2.500000.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Maps a finite heading into [0, 360): -90 gives 270 and 720 gives 0. The last check catches a
// tiny negative that rounds to 360 once 360 is added, e.g. -1e-20.
double normalHeading(double heading) {
    double h = std::fmod(heading, 360.0);
    if (h < 0) h += 360.0;
    return h >= 360.0 ? 0.0 : h;
}

// "" when the line's words are a keyframe (stored in frame), else what is wrong.
std::string keyframeOf(const std::vector<std::string>& numbers, CameraKeyframe& frame) {
    if (numbers.size() != 6)
        return "needs 6 numbers (step x y z heading pitch), the line has " + std::to_string(numbers.size()) +
               " words";
    double v[6];
    for (size_t i = 0; i < 6; ++i)
        if (const std::optional<double> read = finiteWord(numbers[i])) v[i] = *read;
        else return "'" + numbers[i] + "' is not a finite number";
    // Pitch is refused outside its range, while heading is wrapped instead of refused.
    if (v[5] < -90 || v[5] > 90) return "pitch " + numbers[5] + " is outside -90..90";
    frame = {v[0], v[1], v[2], v[3], normalHeading(v[4]), v[5]};
    return "";
}

}  // namespace

bool parseCameraPathText(const std::string& text, const std::string& name, CameraPath& path, std::string& error) {
    path = CameraPath{};
    path.file = name;
    std::vector<CameraKeyframe> frames;
    size_t start = 0;
    for (int number = 1; start < text.size() || number == 1; ++number) {
        // A missing final newline makes the last line run to the end of text.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Only the first line can begin with a byte order mark.
        if (number == 1) dropByteOrderMark(line);
        // Everything from '#' on is a comment, so "1 0 0 0 0 0 # start" keeps its six numbers.
        line = line.substr(0, line.find('#'));
        // '\r' counts as blank here, so the empty lines of a file with CRLF line ends are skipped
        // too.
        if (line.find_first_not_of(" \t\r\f\v") == std::string::npos) {
            if (end >= text.size()) break;
            continue;
        }
        const std::vector<std::string> words = wordsOf(line);
        if (words[0] == "keys") {
            const std::string kind = words.size() > 1 ? words[1] : "";
            std::string what;
            // 'keys' is accepted only before any keyframe, with exactly one word after it, either
            // step or time.
            if (!frames.empty()) what = "'keys' must come before the first keyframe";
            else if ((kind != "step" && kind != "time") || words.size() > 2) what = "'keys' takes 'step' or 'time'";
            if (!what.empty()) {
                error = "camera path " + name + " line " + std::to_string(number) + ": " + what;
                return false;
            }
            // Without a keys line, timeKeys keeps its value from CameraPath{}.
            path.timeKeys = kind == "time";
            if (end >= text.size()) break;
            continue;
        }
        CameraKeyframe frame;
        std::string what = keyframeOf(words, frame);
        // The negated comparison also refuses equal keys: a key of 1 followed by another key of 1
        // fails.
        if (what.empty() && !frames.empty() && !(frame.key > frames.back().key))
            what = "key " + numberText(frame.key) + " does not follow " + numberText(frames.back().key) +
                   ": keys must increase";
        if (!what.empty()) {
            error = "camera path " + name + " line " + std::to_string(number) + ": " + what;
            return false;
        }
        frames.push_back(frame);
        if (end >= text.size()) break;
    }
    // A text holding only comments and blank lines is refused.
    if (frames.empty()) {
        error = "camera path " + name + " holds no keyframe";
        return false;
    }
    path.keyframes = std::move(frames);
    return true;
}

bool readCameraPathFile(const std::string& file, CameraPath& path, std::string& error) {
    path = CameraPath{};
    path.file = file;
    if (!fileExists(file)) {
        error = "camera path " + file + " is missing or no regular file";
        return false;
    }
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        error = "camera path " + file + " cannot be opened";
        return false;
    }
    std::string text, line;
    for (int number = 1;; ++number) {
        const LineEnd ending = readBoundedLine(in, line);
        // A line over the bound ends reading with an error rather than being cut.
        if (ending == LineEnd::tooLong) {
            std::fclose(in);
            error = "camera path " + file + " line " + std::to_string(number) + ": longer than 1 MB";
            return false;
        }
        text += line;
        if (ending == LineEnd::endOfInput) break;
        // The text is rebuilt with '\n' between lines and none after the last, so the line numbers
        // parseCameraPathText reports match the file.
        text += '\n';
    }
    std::fclose(in);
    // The parser resets path first and sets path.file again from the same name.
    return parseCameraPathText(text, file, path, error);
}

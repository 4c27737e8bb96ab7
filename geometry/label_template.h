// The text on a frame, from a template of literal text and fields:
// {name} the file's name, {n} the number its name carries, {step} its place
// in the whole series (from 1), {time} and {time:FORMAT} its time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "readers/series_time.h"

enum class LabelField { Text, Name, Number, Step, Time };

struct LabelPiece {
    LabelField field = LabelField::Text;
    std::string text;  // the literal text, or the time's format (empty: the default)
};

// Empty: no label.
struct LabelTemplate {
    std::vector<LabelPiece> pieces;
};

// Parses a template; "{{" and "}}" stand for one brace. False with a
// one-line error (no option name) for an unknown field, an unclosed "{", a
// "}" without its "{", a format on a field other than time, a format with an
// unknown conversion, and a template with no field at all.
bool parseLabelTemplate(const std::string& text, LabelTemplate& label, std::string& error);

bool labelUsesTime(const LabelTemplate& label);

// "" when every time format of the label can show the times: a calendar
// date (%Y, %m, %b, %j, %F, %y) needs calendar times; else why not.
std::string labelTimeMismatch(const LabelTemplate& label, bool calendar);

// The label of file `index` (0-based over the whole series) named `name`;
// times are used only by time fields. {time} shows seconds as well when two
// steps of the series are closer than a minute.
std::string labelText(const LabelTemplate& label, const std::string& name, size_t index, const SeriesTimes& times);

// One time under a format. With a calendar, `seconds` after `originEpoch`
// is a UTC date: %Y %y %m %d %j %b %H %M %S %F %T %R %%. Without, it is a
// duration: %d whole days, %H %M %S within the day, hour and minute, %T %R
// %%, with a "-" in front of a negative one. An empty format is the default:
// "%Y-%m-%d %H:%M", or "%d d %H:%M" for durations ("2 d 03:20"). A time
// that is no number (NaN, infinite) reads "no time".
std::string formatSeriesTime(const std::string& format, bool calendar, double originEpoch, double seconds);

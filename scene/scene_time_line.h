// The scene lines that say when each file of the tif_dir series stands:
//   time_from_name <regex> [s|min|h|d] [<ISO start>]
//   time_file <file> [<ISO start>]
// The last such line sets the rule, as vemo-render's --time-* options do.
#pragma once

#include <string>
#include <vector>

#include "model/series_time_rule.h"

// Sets `rule` from the line's words (keyword first); "" when the line is
// used, else why not (and `rule` is left as it was).
std::string timeRuleLine(const std::vector<std::string>& words, SeriesTimeRule& rule);

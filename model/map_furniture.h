// What a map needs besides the data: where the colour legends go and whether
// a second one is drawn, a scale bar and a north arrow. Set by the scene
// ("legend [corner]", "scalebar", "north") and by vemo-render's options; all
// off by default, so images stay as they were.
#pragma once

#include <string>

enum class MapCorner { topRight, topLeft, bottomLeft, bottomRight };

struct MapFurniture {
    // A "legend" line or --legend: the legends go to legendCorner, and a
    // second ramp-coloured layer gets a legend of its own.
    bool legendGiven = false;
    MapCorner legendCorner = MapCorner::topRight;
    bool scaleBar = false;
    bool northArrow = false;
    // The scale bar is hidden and a line said why: no second line until it
    // has been shown again.
    bool scaleBarNoteGiven = false;
};

// "top-left", "top-right", "bottom-left", "bottom-right" (exact); false for
// any other word, corner then untouched.
bool mapCornerOf(const std::string& word, MapCorner& corner);

// The word mapCornerOf reads back.
const char* mapCornerName(MapCorner corner);

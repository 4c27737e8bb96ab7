/*
 * Translates between corner words and MapCorner through one table, so that the word one lookup
 * gives is the word the other reads back.
 */
#include "model/map_furniture.h"

namespace {

const struct {
    MapCorner corner;
    const char* name;
} cornerNames[] = {{MapCorner::topLeft, "top-left"},
                   {MapCorner::topRight, "top-right"},
                   {MapCorner::bottomLeft, "bottom-left"},
                   {MapCorner::bottomRight, "bottom-right"}};

}  // namespace

bool mapCornerOf(const std::string& word, MapCorner& corner) {
    for (const auto& entry : cornerNames)
        if (word == entry.name) {
            corner = entry.corner;
            return true;
        }
    return false;
}

const char* mapCornerName(MapCorner corner) {
    for (const auto& entry : cornerNames)
        if (entry.corner == corner) return entry.name;
    // Only a value outside the table reaches this line; it is named as the default corner.
    return "top-right";
}

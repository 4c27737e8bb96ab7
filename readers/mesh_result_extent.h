// Where the water of a mesh result ever lies, for a view fitted to it
// (vemo-render --view fit=wet, in a scene whose series are mesh results).
#pragma once

#include <string>
#include <vector>

#include "model/mesh_result_layer.h"
#include "readers/series_extent.h"
#include "readers/series_range.h"

struct MeshWetExtent {
    MapRect rect;        // the nodes of the places ever wet
    ValueRange heights;  // their bed up to the highest water surface over them
    std::vector<std::string> skipped;  // "<path> step <k>: could not be read", one per step left out
};

// One pass over every step of a water layer (depth or stage): a node, or a
// face and so its corners, is wet at a step when its depth is above the
// layer's threshold, as the layer draws it; the surface over a node is its
// bed plus the depth there. Widens extent; a step that cannot be read is
// left out with a line in skipped (the reader prints why).
void meshWetExtent(const MeshResultSource& source, MeshWetExtent& extent);

// Vector feature reader: points, multipoints and line strings of the first OGR layer.
#pragma once

#include <string>

#include "model/layers.h"

// Fills points, lines, vertexCount, hasPoints/hasLines, showPoints/showLines and
// minX/minY. A data source that cannot be opened prints "Open failed." and
// returns false, leaving the record as it was; the caller decides what follows
// (the viewer ends with status 1).
bool readVectorFile(const std::string& path, VectorLayer& layer);

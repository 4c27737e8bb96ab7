// A mesh envelope on a raster: square cells of a given size over the mesh's
// extent, for GIS tools that take GeoTIFFs (output/envelope_writer.h).
#pragma once

#include <string>

#include "model/mesh_result.h"
#include "readers/envelope.h"
#include "readers/mesh_envelope.h"

// North-up cells of cellSize from the lowest node x and y, enough to cover
// every node. A cell whose centre lies in a triangle takes, for node data, the
// maximum linear between the corners (the nearest corner's where one has
// none) and the arrival and duration of the nearest corner; for face data the
// face's own. Other cells hold the no-data values. False with a one-line
// error when the raster would not fit in memory or has 2^31 cells or more.
bool rasteriseMeshEnvelope(const MeshResult& mesh, const MeshEnvelope& envelope, double cellSize,
                           EnvelopeResult& raster, std::string& error);

// The geometry of a mesh_result layer at the step it shows (source.shown): the water's wet
// faces at the water level, or every face with a value on the bed, coloured
// by the quantity's value.
#pragma once

#include "geometry/mesh_geometry.h"
#include "geometry/vector_field_geometry.h"
#include "model/layers.h"
#include "model/mesh_result_layer.h"

// Water: a triangle is drawn when the depth at each of its corners (node
// data) or of its face (face data) is above the threshold, its corners at
// bed + depth, so the surface never lies under the bed. OnBed: every
// triangle whose values are all there, at the bed. A corner without a bed or
// a value leaves its triangle out. The colour is the layer's, or with a
// ready ramp the value's (a face value colours its whole face), with ramp
// coordinates as for grids. Bed layers are built as meshes (computeMeshGeometry).
MeshGeometry computeMeshResultGeometry(const MeshLayer& layer, const MeshResultSource& source, double originX,
                                       double originY);

// The range of a step's values as the layer would draw them (water: the wet
// ones); valid false when none.
struct MeshValueRange {
    bool valid = false;
    double min = 0, max = 0;
};
MeshValueRange meshResultDrawnRange(const MeshResultSource& source, const MeshStepValues& step);

// Arrows of a layer with "arrows <scale>": from the centre of every face it
// draws (its corners' mean), 0.05 above the drawn surface there, along
// scale x the face's velocity, with two barbs as vector fields have. White
// over a flat-coloured surface, the layer's colour over a ramp-coloured one.
VectorFieldGeometry computeMeshResultArrows(const MeshLayer& layer, const MeshResultSource& source, double originX,
                                            double originY);

// The file behind a mesh_result layer: opened once, then read one step at a
// time (only what the step changes: the quantity, the depth a water layer
// needs, and the bed when it moves).
#pragma once

#include "model/mesh_result_layer.h"

// Opens source.path and finds source.quantityName among its quantities
// (derived ones included). Water quantities (depth, stage) also find the
// depth; with source.arrows, the velocity (from u/v or from momenta and depth;
// a file without either gets a line and no arrows). False with one line
// "mesh result PATH: ..." when the file cannot be opened or has no such
// quantity (the line then lists those it has). Then reads the first step
// into source.shown (part of it while the open takes its bed per face);
// false, with the reader's line, when that read fails.
bool openMeshResultSource(MeshResultSource& source);

// Reads step (0-based) of the source into `into` (the velocity per face when
// the source has arrows; whose bed, when the bed is
// fixed and `into` holds it already, is kept rather than read again). False
// (with the reader's line) when a read fails; `into` is then unchanged.
bool readMeshResultStep(const MeshResultSource& source, int step, MeshStepValues& into);

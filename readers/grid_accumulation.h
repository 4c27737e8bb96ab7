// Stacks an "add" grid on the base grid: each target cell gets the base value
// under its centre added. A target cell becomes the target's no-data when it
// is no-data itself, lies below the threshold (or is NaN), lies outside the
// base grid or over base no-data. source may be the target itself.
#pragma once

#include "model/layers.h"

void accumulateGrid(GridLayer& target, const GridLayer& source, double threshold);

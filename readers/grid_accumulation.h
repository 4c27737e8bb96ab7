// Stacks an "add" grid on the base grid: each target cell gets the base value
// under its centre added; cells below the threshold or over base no-data
// become the target's no-data. source may be the target itself.
#pragma once

#include "model/layers.h"

void accumulateGrid(GridLayer& target, const GridLayer& source, double threshold);

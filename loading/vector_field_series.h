// vector_field_series: a vector field whose u and v come from two folders of
// rasters, one pair per step of the first tif_dir's series.
#pragma once

#include "model/context.h"

// Lists the u and v folders of a series field in natural order and names
// their first files as the field's u and v, which are then loaded as a plain
// vector field's are. False, with one line printed, when a folder cannot be
// listed or holds no raster.
bool listFieldSeries(VectorFieldLayer& field);

// Once every line is loaded: a series field whose u or v count differs from
// the number of files of the first tif_dir (or with no tif_dir at all) is
// left out, with one line naming the counts.
void matchFieldSeries(SceneLayers& layers);

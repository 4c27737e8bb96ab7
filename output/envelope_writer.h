// The envelope of a series (readers/envelope.h) as three GeoTIFFs.
#pragma once

#include <string>
#include <vector>

#include "readers/envelope.h"

// Writes <dir>/envelope_max.tif (Float32), envelope_arrival.tif and
// envelope_duration.tif (Int32), DEFLATE-compressed, with the series' first
// file's geotransform and projection and the no-data values of
// readers/envelope.h set on the band. Each file is written under a temporary
// name in dir and renamed when complete. False with a one-line error naming
// the file that could not be written (files already renamed stay).
// With the seconds of each step (stepSeconds[k] for step k + 1, from the
// start of the series' times) also envelope_arrival_seconds.tif (Float64,
// no-data envelopeSecondsNoData): when each cell first exceeded the threshold.
constexpr double envelopeSecondsNoData = -9999.0;
bool writeEnvelope(const EnvelopeResult& envelope, const std::string& dir, std::string& error,
                   const std::vector<double>* stepSeconds = nullptr);

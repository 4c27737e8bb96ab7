// Direction of the sun-like light as gdaldem hillshade gives it: azimuth in
// degrees clockwise from north (0 north, 90 east, 315 north-west, its
// default), altitude in degrees above the horizon (90 straight overhead).
#pragma once

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

// Unit vector in world coordinates (x east, y north, z up) pointing from the
// ground towards the light, as a directional GL light position (w = 0) takes
// it: (sin az cos alt, cos az cos alt, sin alt). Any finite angles are taken
// as they are (an altitude below 0 lights from below); a non-finite one gives
// the default light, azimuth 315 and altitude 45.
Vector3 lightDirection(double azimuthDeg, double altitudeDeg);

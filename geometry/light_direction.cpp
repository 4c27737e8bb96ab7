/*
 * Turns hillshade-style azimuth and altitude in degrees into a unit vector towards the light,
 * using 315 and 45 when either angle is not finite.
 */
#include "geometry/light_direction.h"

#include <cmath>

Vector3 lightDirection(double azimuthDeg, double altitudeDeg) {
    if (!std::isfinite(azimuthDeg) || !std::isfinite(altitudeDeg)) {
        azimuthDeg = 315;
        altitudeDeg = 45;
    }
    // Reduced first, so large angles keep their precision in the radians.
    const double degree = std::acos(-1.0) / 180;
    double azimuth = std::fmod(azimuthDeg, 360.0) * degree;
    double altitude = std::fmod(altitudeDeg, 360.0) * degree;
    double horizontal = std::cos(altitude);
    return {std::sin(azimuth) * horizontal, std::cos(azimuth) * horizontal, std::sin(altitude)};
}

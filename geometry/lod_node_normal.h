// The normal of a node of level-of-detail samples, by the grid's own rule, for
// any surface drawn on the tiles (terrain or the water on it).
#pragma once

#include <cmath>
#include <cstdint>

struct LodVec3 {
    double x, y, z;
};

inline LodVec3 lodMinus(LodVec3 a, LodVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline LodVec3 lodCross(LodVec3 u, LodVec3 w) {
    return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

// The mean of the unit normals of the four corners around a node that have
// both neighbours; zero where none has. Samples gives at(level, p, q) (NaN
// where there is no value) and point(level, p, q, z).
template <typename Samples>
LodVec3 lodNodeNormal(const Samples& s, int32_t level, int64_t p, int64_t q, float z) {
    const LodVec3 c = s.point(level, p, q, z);
    auto to = [&](int64_t dp, int64_t dq, bool& has) {
        const float v = s.at(level, p + dp, q + dq);
        has = !std::isnan(v);
        return has ? lodMinus(s.point(level, p + dp, q + dq, v), c) : LodVec3{0, 0, 0};
    };
    bool hasR, hasL, hasU, hasD;
    const LodVec3 r = to(1, 0, hasR), l = to(-1, 0, hasL), u = to(0, -1, hasU), d = to(0, 1, hasD);
    LodVec3 sum{0, 0, 0};
    int n = 0;
    auto add = [&](LodVec3 v) {
        const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (!(length > 0)) return;
        sum = {sum.x + v.x / length, sum.y + v.y / length, sum.z + v.z / length};
        ++n;
    };
    if (hasR && hasU) add(lodCross(r, u));
    if (hasD && hasR) add(lodCross(d, r));
    if (hasL && hasD) add(lodCross(l, d));
    if (hasU && hasL) add(lodCross(u, l));
    return n > 0 ? LodVec3{sum.x / n, sum.y / n, sum.z / n} : LodVec3{0, 0, 0};
}

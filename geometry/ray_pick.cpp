/*
 * Casts a ray from the eye through a window pixel and finds what it meets: grid cells, treated as
 * columns and narrowed by slab clipping, and mesh triangles, met with the Möller–Trumbore test.
 * Each search keeps only the smallest t at or after the origin. withHitPoint then turns that t
 * into a point, so the loops track only t and the cell indices.
 */
#include "geometry/ray_pick.h"

#include <cmath>
#include <limits>
#include <utility>

Ray pixelRay(double eyeX, double eyeY, double eyeZ, double headingDegrees, double pitchDegrees,
             int windowWidth, int windowHeight, int px, int py) {
    const double pi = 3.14159265358979323846;
    // Turns a heading measured clockwise from +y into an angle counterclockwise from +x: heading 0
    // gives 90 degrees, so forward is (0, cos p, sin p), and heading 90 gives forward along +x.
    const double a = pi / 2 - headingDegrees * pi / 180;
    const double p = pitchDegrees * pi / 180;
    const double f[3] = {std::cos(a) * std::cos(p), std::sin(a) * std::cos(p), std::sin(p)};
    // side = forward x up(0, 0, 1), as the look-at matrix builds it; straight
    // up or down it vanishes and the heading gives the side instead.
    double s[3] = {f[1], -f[0], 0};
    double length = std::hypot(s[0], s[1]);
    if (length < 1e-12) {
        s[0] = std::cos(a - pi / 2);
        s[1] = std::sin(a - pi / 2);
        length = 1;
    }
    s[0] /= length;
    s[1] /= length;
    // The camera's up vector is side x forward, which makes it perpendicular to both.
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    // A window size of 0 or less is taken as 1, so the divisions below never divide by zero.
    const double width = windowWidth > 0 ? windowWidth : 1, height = windowHeight > 0 ? windowHeight : 1;
    // Half of the 60-degree vertical field of view.
    const double tanHalf = std::tan(30.0 * pi / 180);
    // Maps the pixel centre to [-1, 1]: for width 800, px 399 gives 2 x 399.5 / 800 - 1 =
    // -0.00125. ndcY is flipped because py counts from the top, and the horizontal extent is
    // widened by the aspect ratio.
    const double ndcX = 2 * (px + 0.5) / width - 1;
    const double ndcY = 1 - 2 * (py + 0.5) / height;
    const double sx = ndcX * tanHalf * (width / height), uy = ndcY * tanHalf;
    Ray ray;
    ray.ox = eyeX;
    ray.oy = eyeY;
    ray.oz = eyeZ;
    ray.dx = f[0] + sx * s[0] + uy * u[0];
    ray.dy = f[1] + sx * s[1] + uy * u[1];
    ray.dz = f[2] + sx * s[2] + uy * u[2];
    return ray;
}

// Narrows [tMin, tMax] to where origin + t * direction lies in [low, high];
// false when that is empty.
static bool clipSlab(double origin, double direction, double low, double high, double& tMin, double& tMax) {
    // A ray parallel to the slab is either always inside it or never, and the t range is left as
    // it is.
    if (direction == 0) return origin >= low && origin <= high;
    double t0 = (low - origin) / direction, t1 = (high - origin) / direction;
    // A negative direction reaches the high bound first, so the two ends are swapped into order.
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tMin) tMin = t0;
    if (t1 < tMax) tMax = t1;
    return tMin <= tMax;
}

SurfaceHit pickGridCell(const Ray& ray, const GridLayer& grid, int32_t i0, int32_t i1, int32_t j0,
                        int32_t j1, double originX, double originY) {
    SurfaceHit best;
    // A grid without values, or with a cell size that is zero, negative or NaN, gives a miss.
    if (!grid.values || !(grid.cellSize > 0)) return best;
    // Clamps the requested window to the grid; a window that ends up empty gives a miss.
    if (i0 < 0) i0 = 0;
    if (j0 < 0) j0 = 0;
    if (i1 > grid.width) i1 = grid.width;
    if (j1 > grid.height) j1 = grid.height;
    if (i1 <= i0 || j1 <= j0) return best;
    const double inf = std::numeric_limits<double>::infinity();
    const double half = 0.5 * grid.cellSize;
    // Cell i spans west + i x cellSize to one cellSize further, which centres it on xll + i x
    // cellSize - originX.
    const double west = grid.xll - originX - half, south = grid.yll - originY - half;
    // The window's footprint first: a ray that misses it meets no cell.
    double tLow = 0, tHigh = inf;
    if (!clipSlab(ray.ox, ray.dx, west + i0 * grid.cellSize, west + i1 * grid.cellSize, tLow, tHigh) ||
        !clipSlab(ray.oy, ray.dy, south + j0 * grid.cellSize, south + j1 * grid.cellSize, tLow, tHigh))
        return best;
    const float* values = grid.values.get();
    for (int32_t j = j0; j < j1; ++j) {
        double rowLow = tLow, rowHigh = tHigh;
        const double y0 = south + j * grid.cellSize;
        if (!clipSlab(ray.oy, ray.dy, y0, y0 + grid.cellSize, rowLow, rowHigh)) continue;
        // Every cell in this row is met at or after rowLow, so a row entered beyond the best t
        // cannot improve on it.
        if (best.hit && rowLow > best.t) continue;
        // Values are row-major, one row of grid.width values per j.
        const float* row = values + static_cast<ptrdiff_t>(j) * grid.width;
        for (int32_t i = i0; i < i1; ++i) {
            const float v = row[i];
            if (std::isnan(v) || static_cast<double>(v) == grid.noData) continue;
            double cellLow = rowLow, cellHigh = rowHigh;
            const double x0 = west + i * grid.cellSize;
            if (!clipSlab(ray.ox, ray.dx, x0, x0 + grid.cellSize, cellLow, cellHigh)) continue;
            // The column reaches from -infinity up to the value, so cellLow ends up where the ray
            // enters the column, through its top or through a side.
            if (!clipSlab(ray.oz, ray.dz, -inf, static_cast<double>(v), cellLow, cellHigh)) continue;
            // On a tie the cell found first is kept.
            if (best.hit && cellLow >= best.t) continue;
            best.hit = true;
            best.t = cellLow;
            best.column = i;
            best.row = j;
        }
    }
    return withHitPoint(ray, best);
}

SurfaceHit withHitPoint(const Ray& ray, SurfaceHit hit) {
    if (hit.hit) {
        hit.x = ray.ox + hit.t * ray.dx;
        hit.y = ray.oy + hit.t * ray.dy;
        hit.z = ray.oz + hit.t * ray.dz;
    }
    return hit;
}

double rayTriangleHit(const Ray& r, RayPoint a, RayPoint b, RayPoint c) {
    const RayPoint e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
    const RayPoint p{r.dy * e2.z - r.dz * e2.y, r.dz * e2.x - r.dx * e2.z, r.dx * e2.y - r.dy * e2.x};
    const double det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
    // A ray along the plane, or a triangle too large or too thin to tell.
    if (!(std::fabs(det) >= 1e-300) || !std::isfinite(det)) return -1;
    const RayPoint s{r.ox - a.x, r.oy - a.y, r.oz - a.z};
    // u and v are barycentric coordinates, and the returned t may be negative; callers reject t <
    // 0.
    const double u = (s.x * p.x + s.y * p.y + s.z * p.z) / det;
    if (u < 0 || u > 1) return -1;
    const RayPoint q{s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x};
    const double v = (r.dx * q.x + r.dy * q.y + r.dz * q.z) / det;
    if (v < 0 || u + v > 1) return -1;
    return (e2.x * q.x + e2.y * q.y + e2.z * q.z) / det;
}

SurfaceHit pickMeshTriangle(const Ray& ray, const MeshLayer& mesh, double originX, double originY) {
    SurfaceHit best;
    const int64_t nodeCount = static_cast<int64_t>(mesh.nodes.size());
    for (const MeshTriangle& triangle : mesh.triangles) {
        RayPoint p[3];
        bool valid = true;
        for (int c = 0; c < 3; ++c) {
            // Comparing as int64 catches any stored index below 0 or past the end, and the whole
            // triangle is then skipped.
            const int64_t index = static_cast<int64_t>(triangle.n[c]);  // zero-based after reading
            if (index < 0 || index >= nodeCount) {
                valid = false;
                break;
            }
            const MeshNode& node = mesh.nodes[static_cast<size_t>(index)];
            // Only x and y are shifted by the origin; z keeps its stored height.
            p[c] = {node.x - originX, node.y - originY, node.z};
        }
        if (!valid) continue;
        const double t = rayTriangleHit(ray, p[0], p[1], p[2]);
        // A miss returns -1, so t < 0 covers both misses and hits behind the eye.
        if (t < 0 || (best.hit && t >= best.t)) continue;
        best.hit = true;
        best.t = t;
    }
    return withHitPoint(ray, best);
}

/*
 * Chooses which tiles of the level-of-detail tree to draw for a view, and which loaded tiles stand
 * in for those not yet read. selectTiles splits greedily from the root, the tile with the most
 * error in pixels first, scoring each by screenError over tileDistance and never splitting what
 * tileOutsideView culls. It stops when every remaining tile is fine enough or the next split would
 * pass the triangle budget. The split set is then walked depth-first so the chosen tiles cover the
 * raster once, and standInTiles lifts each to its nearest loaded ancestor.
 */
#include "geometry/lod_tile_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <set>

namespace {

struct Box {
    double x0, x1, y0, y1, z0, z1;
};

// The area a tile's samples span, with the given height range.
Box tileBox(const LodRaster& raster, TileKey key, const TileSpan& span, double z0, double z1) {
    // The first and last samples bound the tile; rows count from the north, so y is height - 1
    // minus the position, and the ends are sorted at the return.
    const double xa = raster.xll + samplePosition(raster.width, key.level, span.p0) * raster.cellSize;
    const double xb = raster.xll + samplePosition(raster.width, key.level, span.p0 + span.columns - 1) * raster.cellSize;
    const double top = static_cast<double>(raster.height - 1);
    const double ya = raster.yll + (top - samplePosition(raster.height, key.level, span.q0)) * raster.cellSize;
    const double yb =
        raster.yll + (top - samplePosition(raster.height, key.level, span.q0 + span.rows - 1)) * raster.cellSize;
    return {std::min(xa, xb), std::max(xa, xb), std::min(ya, yb), std::max(ya, yb), std::min(z0, z1),
            std::max(z0, z1)};
}

// Largest value of dot(n, corner - eye) + offset over the box's corners.
double farthestAlong(const Box& b, const double n[3], const double eye[3], double offset) {
    // Per axis, the corner on the side the normal points to maximises that term, so this one
    // corner gives the maximum over all eight.
    const double x = n[0] > 0 ? b.x1 : b.x0, y = n[1] > 0 ? b.y1 : b.y0, z = n[2] > 0 ? b.z1 : b.z0;
    return n[0] * (x - eye[0]) + n[1] * (y - eye[1]) + n[2] * (z - eye[2]) + offset;
}

struct Candidate {
    double pixels;
    TileKey key;
};
struct SplitsFirst {
    bool operator()(const Candidate& a, const Candidate& b) const {
        if (a.pixels != b.pixels) return a.pixels < b.pixels;
        // The priority queue pops its largest element: most pixels first, and on a tie the smaller
        // key.
        return b.key < a.key;  // equal errors: a fixed order, so every run alike
    }
};

}  // namespace

double screenError(double geometricError, double distance, const LodView& view) {
    if (geometricError <= 0) return 0;
    const double scale = 2.0 * std::tan(view.fovY * 0.5);
    // An eye on or inside the box (distance 0) gives infinity, so such a tile wants splitting
    // whenever the budget allows.
    if (!(distance > 0) || !(scale > 0)) return std::numeric_limits<double>::infinity();
    // An error of 2 at distance 100 with a 90 degree field of view (scale 2) on a 1000-pixel
    // viewport gives 2 * 1000 / 200 = 10 pixels.
    return geometricError * view.viewportHeight / (distance * scale);
}

double tileDistance(const LodRaster& raster, TileKey key, const TileInfo& info, const LodView& view) {
    const TileSpan span = tileSpan(raster, key);
    if (span.columns <= 0 || span.rows <= 0) return std::numeric_limits<double>::infinity();
    const Box b = tileBox(raster, key, span, info.minZ, info.maxZ);
    auto gap = [](double v, double lo, double hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0; };
    const double dx = gap(view.eyeX, b.x0, b.x1), dy = gap(view.eyeY, b.y0, b.y1), dz = gap(view.eyeZ, b.z0, b.z1);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool tileOutsideView(const LodRaster& raster, TileKey key, const TileInfo& info, const LodView& view) {
    const TileSpan span = tileSpan(raster, key);
    if (span.columns <= 0 || span.rows <= 0) return true;
    const double length = std::sqrt(view.lookX * view.lookX + view.lookY * view.lookY + view.lookZ * view.lookZ);
    // A zero or non-finite look direction culls nothing.
    if (!(length > 0) || !std::isfinite(length)) return false;
    const double f[3] = {view.lookX / length, view.lookY / length, view.lookZ / length};
    // Right = f x up, up being +z; looking straight up or down leaves no frustum to test.
    double r[3] = {f[1], -f[0], 0};
    const double across = std::sqrt(r[0] * r[0] + r[1] * r[1]);
    if (!(across > 1e-9)) return false;
    r[0] /= across;
    r[1] /= across;
    const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    const double tanV = std::tan(view.fovY * 0.5), tanH = tanV * view.aspect;
    // The error widens the box: the finer surface it stands for may reach that far.
    const double margin = std::fabs(info.geometricError);
    const Box b = tileBox(raster, key, span, info.minZ - margin, info.maxZ + margin);
    const double eye[3] = {view.eyeX, view.eyeY, view.eyeZ};
    // Inward normals of the four side planes through the eye.
    const double sides[4][3] = {{f[0] * tanH - r[0], f[1] * tanH - r[1], f[2] * tanH - r[2]},
                                {f[0] * tanH + r[0], f[1] * tanH + r[1], f[2] * tanH + r[2]},
                                {f[0] * tanV - u[0], f[1] * tanV - u[1], f[2] * tanV - u[2]},
                                {f[0] * tanV + u[0], f[1] * tanV + u[1], f[2] * tanV + u[2]}};
    // The box is wholly outside a side plane when even its farthest corner along the inward normal
    // lies behind it; no near plane is tested.
    for (const auto& n : sides)
        if (farthestAlong(b, n, eye, 0) < 0) return true;
    const double back[3] = {-f[0], -f[1], -f[2]};
    // A negative maximum along -f with offset farDistance means every corner lies more than
    // farDistance ahead; an infinite farDistance culls nothing.
    return std::isfinite(view.farDistance) && farthestAlong(b, back, eye, view.farDistance) < 0;
}

int64_t tileTriangles(const LodRaster& raster, TileKey key) {
    const TileSpan span = tileSpan(raster, key);
    if (span.columns < 2 || span.rows < 2) return 0;
    const int64_t across = span.columns - 1, down = span.rows - 1;
    // Two triangles per cell plus four per step along the sides: 3 by 3 samples give 8 + 16 = 24.
    return 2 * across * down + 4 * (across + down);
}

TileKey tileParent(const LodRaster& raster, TileKey key) {
    // Keys at or above the root's level map to the root, so upward walks end there.
    if (key.level >= rootLevel(raster)) return {rootLevel(raster), 0, 0};
    return {key.level + 1, key.tx / 2, key.ty / 2};
}

std::vector<TileKey> selectTiles(const LodRaster& raster, const LodView& view,
                                 const std::function<TileInfo(TileKey)>& infoOf, TileBudgetUse* used) {
    std::vector<TileKey> chosen;
    TileBudgetUse use;
    if (raster.width <= 0 || raster.height <= 0) {
        if (used) *used = use;
        return chosen;
    }
    const TileKey root{rootLevel(raster), 0, 0};
    std::priority_queue<Candidate, std::vector<Candidate>, SplitsFirst> wanting;
    auto consider = [&](TileKey key) {
        const TileInfo info = infoOf(key);
        // Tiles with unknown info, level-0 tiles and culled tiles never enter the queue, so they
        // stay as chosen leaves.
        if (!info.known || key.level <= 0 || tileOutsideView(raster, key, info, view)) return;
        const double pixels = screenError(info.geometricError, tileDistance(raster, key, info, view), view);
        if (pixels > view.maxPixelError) wanting.push({pixels, key});
    };
    std::set<TileKey> split;
    use.triangles = tileTriangles(raster, root);
    consider(root);
    while (!wanting.empty()) {
        const Candidate next = wanting.top();
        wanting.pop();
        const std::vector<TileKey> children = tileChildren(raster, next.key);
        int64_t added = -tileTriangles(raster, next.key);
        for (const TileKey& child : children) added += tileTriangles(raster, child);
        // The first split that would pass a positive budget stops all splitting, even if a later,
        // cheaper one would fit; pixelErrorLeft keeps the largest error left unsplit.
        if (view.triangleBudget > 0 && use.triangles + added > view.triangleBudget) {
            use.overBudget = true;
            use.pixelErrorLeft = next.pixels;
            break;
        }
        use.triangles += added;
        split.insert(next.key);
        for (const TileKey& child : children) consider(child);
    }
    // Unsplit tiles reached from the root through split tiles are the leaves, emitted in tree
    // order and covering the raster once.
    std::vector<TileKey> stack{root};
    while (!stack.empty()) {
        const TileKey key = stack.back();
        stack.pop_back();
        if (!split.count(key)) {
            chosen.push_back(key);
            continue;
        }
        const std::vector<TileKey> children = tileChildren(raster, key);
        // Reversed so the children come off the stack in their own order.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    if (used) *used = use;
    return chosen;
}

std::vector<TileKey> standInTiles(const LodRaster& raster, const std::vector<TileKey>& chosen,
                                  const std::function<bool(TileKey)>& loaded) {
    const int32_t top = rootLevel(raster);
    std::vector<TileKey> drawers;
    std::set<TileKey> drawing;
    for (const TileKey& key : chosen) {
        TileKey at = key;
        while (at.level < top && !loaded(at)) at = tileParent(raster, at);
        if (drawing.insert(at).second) drawers.push_back(at);
    }
    auto coveredByAnother = [&](TileKey key) {
        for (TileKey at = key; at.level < top;) {
            at = tileParent(raster, at);
            if (drawing.count(at)) return true;
        }
        return false;
    };
    std::vector<TileKey> drawn;
    for (const TileKey& key : drawers)
        if (!coveredByAnother(key)) drawn.push_back(key);
    return drawn;
}

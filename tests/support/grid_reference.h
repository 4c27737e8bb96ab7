// The grid surface geometry as defined, step by step on one thread: the
// reference the banded, threaded build is checked against by the unit tests
// and the grid fuzz target. Header only, so the fuzz build needs no test
// library.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/grid_geometry.h"

namespace grid_reference {

// Float triple used by the reference for vertex positions and the differences between neighbouring
// vertices.
struct Vec3 {
    float x, y, z;
};

inline Vec3 minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

inline Vec3 cross(Vec3 u, Vec3 w) { return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x}; }

inline GridGeometry gridGeometryReference(const GridLayer& layer, const GridWindow& w, bool lines, bool triangles,
                               bool quads, double originX, double originY) {
    GridGeometry g;
    // The window extents are taken as int64 so that the subtraction cannot overflow int32. For
    // example, i0 2 and i1 5 give nx 3.
    const int64_t nx = int64_t{w.i1} - w.i0, ny = int64_t{w.j1} - w.j0;
    // An empty window, or a layer without values, returns g as default-constructed.
    if (nx < 1 || ny < 1 || !layer.values) return g;
    g.empty = false;
    // maxZ starts at 0, so a window whose heights are all negative reports 0.
    g.maxZ = 0.0f;
    // Maps each window cell (a, b), stored at b * nx + a, to its vertex index. A NaN or noData
    // cell keeps -1. All later passes read this map through at.
    std::vector<int32_t> map(static_cast<size_t>(nx * ny), -1);
    std::vector<Vec3> vertex;
    int32_t run = 0;
    // The row and column passes share run. A length is pushed only for a non-empty run, so the row
    // values 1, NaN, 2, 3 give the lengths 1 and 2.
    auto closeRun = [&](std::vector<int32_t>& lengths) {
        if (run > 0) lengths.push_back(run);
        run = 0;
    };
    for (int32_t j = w.j0; j < w.j1; ++j) {
        for (int32_t i = w.i0; i < w.i1; ++i) {
            const float v = layer.values[static_cast<size_t>(j) * layer.width + i];
            if (std::isnan(v) || static_cast<double>(v) == layer.noData) {
                closeRun(g.rowLineLengths);
                continue;
            }
            const int32_t k = static_cast<int32_t>(vertex.size());
            map[static_cast<size_t>((j - w.j0) * nx + (i - w.i0))] = k;
            // The origin is subtracted in double before the conversion to float. With cellSize 10,
            // xll 100, originX 90 and i 2, x is 30.
            vertex.push_back({static_cast<float>(i * layer.cellSize + (layer.xll - originX)),
                              static_cast<float>(j * layer.cellSize + (layer.yll - originY)), v});
            if (v > g.maxZ) g.maxZ = v;
            g.rowLineIndices.push_back(static_cast<uint32_t>(k));
            ++run;
        }
        closeRun(g.rowLineLengths);
    }
    g.vertexCount = static_cast<int32_t>(vertex.size());
    auto at = [&](int64_t a, int64_t b) { return map[static_cast<size_t>(b * nx + a)]; };
    // Column runs go up each column a from b 0. run is 0 here because every row ended with
    // closeRun.
    if (lines) {
        for (int64_t a = 0; a < nx; ++a) {
            for (int64_t b = 0; b < ny; ++b) {
                const int32_t k = at(a, b);
                if (k < 0) {
                    closeRun(g.columnLineLengths);
                } else {
                    g.columnLineIndices.push_back(static_cast<uint32_t>(k));
                    ++run;
                }
            }
            closeRun(g.columnLineLengths);
        }
    } else {
        // The row pass is still needed to number the vertices. Only its line output is dropped
        // when lines is off.
        g.rowLineIndices.clear();
        g.rowLineLengths.clear();
    }
    if ((triangles || quads) && nx > 1) {
        for (int64_t a = 0; a + 1 < nx; ++a) {
            for (int64_t b = 0; b + 1 < ny; ++b) {
                uint32_t k[4];
                int corners = 0;
                // Corners are taken in ring order and missing ones are left out. Three present
                // corners make one triangle in the order that remains. Four make k0 k1 k2 and k2
                // k3 k0, and also a quad when quads is on.
                for (int32_t v : {at(a, b), at(a + 1, b), at(a + 1, b + 1), at(a, b + 1)})
                    if (v >= 0) k[corners++] = static_cast<uint32_t>(v);
                if (corners == 3 && triangles) g.triangleIndices.insert(g.triangleIndices.end(), {k[0], k[1], k[2]});
                if (corners == 4 && triangles)
                    g.triangleIndices.insert(g.triangleIndices.end(), {k[0], k[1], k[2], k[2], k[3], k[0]});
                if (corners == 4 && quads) g.quadIndices.insert(g.quadIndices.end(), {k[0], k[1], k[2], k[3]});
            }
        }
    }
    // A vertex with no pair of adjacent neighbours, such as a cell standing alone, keeps the zero
    // normal.
    g.normals.assign(3 * vertex.size(), 0.0f);
    for (int64_t a = 0; a < nx; ++a) {
        for (int64_t b = 0; b < ny; ++b) {
            const int32_t p = at(a, b);
            if (p < 0) continue;
            auto neighbour = [&](int64_t da, int64_t db, Vec3& out) {
                const int64_t na = a + da, nb = b + db;
                if (na < 0 || na >= nx || nb < 0 || nb >= ny || at(na, nb) < 0) return false;
                out = minus(vertex[at(na, nb)], vertex[p]);
                return true;
            };
            Vec3 r{}, u{}, l{}, d{}, sum = {0, 0, 0};
            const bool hasR = neighbour(1, 0, r), hasU = neighbour(0, 1, u), hasL = neighbour(-1, 0, l),
                       hasD = neighbour(0, -1, d);
            int n = 0;
            auto add = [&](Vec3 c) {
                // Each cross product is made unit length before summing, so every present corner
                // weighs the same. The mean is not normalized again. On a flat grid with cellSize
                // 10, r (10,0,0) and u (0,10,0) give (0,0,100), which becomes (0,0,1).
                const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
                sum = {sum.x + c.x / length, sum.y + c.y / length, sum.z + c.z / length};
                ++n;
            };
            if (hasR && hasU) add(cross(r, u));
            if (hasD && hasR) add(cross(d, r));
            if (hasL && hasD) add(cross(l, d));
            if (hasU && hasL) add(cross(u, l));
            if (n > 0) {
                g.normals[3 * p] = sum.x / n;
                g.normals[3 * p + 1] = sum.y / n;
                g.normals[3 * p + 2] = sum.z / n;
            }
        }
    }
    // Positions and colors are written in vertex order, so the indices built from map point at the
    // matching entries.
    for (const Vec3& v : vertex) {
        g.positions.insert(g.positions.end(), {v.x, v.y, v.z});
        g.colors.insert(g.colors.end(), layer.color.begin(), layer.color.end());
    }
    return g;
}

}  // namespace grid_reference

// Geometry as defined for the window gridWindow gives.
using grid_reference::gridGeometryReference;

#!/usr/bin/env python3
"""Writes the seed corpus of the grid fuzz target (tests/fuzz/corpus/grid).

The bytes follow the decoding of fuzz_grid.cpp and ByteReader in
fuzz_support.h: a mode byte, the target grid, the source grid (unless the
target is its own source), the threshold, the window, the origin and the
vector-field sample step.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Mode bits of fuzz_grid.cpp.
SELF, SQUARE, LINES, TRIANGLES, QUADS, ORIGIN, NO_ACCUMULATION, TILED = 1, 2, 4, 8, 16, 32, 64, 128
ALL = LINES | TRIANGLES | QUADS


def number(value):
    """ByteReader::number: special values by selector, else a raw double."""
    if isinstance(value, float) and math.isnan(value):
        return bytes([0])
    if value == math.inf:
        return bytes([1])
    if value == -math.inf:
        return bytes([2])
    if value * 8 == int(value * 8) and -4096 <= value < 4096:
        return bytes([9]) + struct.pack("<h", int(value * 8))
    return bytes([12]) + struct.pack("<d", value)


def cell(value):
    """ByteReader::cell: small values in quarters, else a raw float."""
    if isinstance(value, float) and math.isnan(value):
        return bytes([0])
    if value in (math.inf, -math.inf):
        return bytes([9 if value > 0 else 1])
    if value * 4 == int(value * 4) and -32 <= value < 32:
        return bytes([4, int(value * 4) & 0xFF])
    return bytes([2]) + struct.pack("<f", value)


def grid(width, height, cell_size, xll, yll, nodata, values):
    """values: width x height numbers south row first; None is a no-data cell."""
    out = bytes([width, height])
    if isinstance(cell_size, int) and 1 <= cell_size <= 8:
        out += bytes([0, cell_size - 1])
    else:
        out += bytes([1]) + number(cell_size)
    out += number(xll) + number(yll)
    if nodata == -9999.0:
        out += bytes([0])
    elif nodata == -1e10:
        out += bytes([1])
    elif isinstance(nodata, float) and math.isnan(nodata):
        out += bytes([2])
    else:
        out += bytes([3]) + number(nodata)
    for v in values:  # runs of length 1
        out += bytes([0]) if v is None else bytes([1]) + cell(v)
    return out


def window(n, raw=False):
    """A window number: raw, or in cells from the grid's corner (even flag)."""
    return number(n) + bytes([1 if raw else 0])


def seed(mode, target, source=None, threshold=0.0, x0=0.0, y0=0.0, ex=3.0, ey=None, origin=None,
         raw_window=False, step=1):
    out = bytes([mode]) + target
    if not mode & SELF:
        out += source
    out += number(threshold)
    out += window(x0, raw_window) + window(y0, raw_window) + window(ex, raw_window)
    if not mode & SQUARE:
        out += window(ex if ey is None else ey, raw_window)
    if mode & ORIGIN:
        out += number(origin[0]) + number(origin[1])
    return out + bytes([step])  # vector-field sample step


def seeds():
    level = grid(3, 3, 1, 0.0, 0.0, -9999.0, [1.0] * 9)
    hole = grid(3, 3, 1, 0.0, 0.0, -9999.0, [1, 2, 3, 4, None, 6, 7, 8, 9])
    wavy = grid(64, 64, 2, 100.0, 200.0, -9999.0,
                [((i * 7 + j * 3) % 23) / 4.0 - 2 if (i * j) % 11 else None for j in range(64) for i in range(64)])
    depth = grid(8, 6, 1, 0.5, 0.5, -9999.0, [(-0.25 if (i + j) % 3 == 0 else 0.5) for j in range(6) for i in range(8)])
    base2 = grid(4, 3, 2, 1.0, 1.0, -9999.0, [10, 20, None, 40, 50, 60, 70, 80, 90, 100, 110, None])
    yield "level_self_all_sets", seed(SELF | SQUARE | ALL, level, x0=-0.5, y0=-0.5, ex=4.0)
    yield "hole_in_the_middle", seed(SELF | NO_ACCUMULATION | SQUARE | ALL, hole)
    yield "depth_on_coarser_base", seed(ALL, depth, base2, threshold=0.0, ex=8.0, ey=6.0)
    yield "depth_threshold_batch", seed(LINES, depth, base2, threshold=0.01, ex=4.0, ey=9.0)
    yield "large_partial_window", seed(SELF | SQUARE | ALL, wavy, x0=10.0, y0=-5.0, ex=40.0)
    yield "all_no_data", seed(SQUARE | ALL, grid(5, 4, 1, 0.0, 0.0, -9999.0, [None] * 20), level, ex=6.0)
    yield "nan_no_data", seed(SELF | SQUARE | ALL, grid(3, 2, 1, 0.0, 0.0, math.nan, [math.nan, 1, 2, 3, 4, 5]))
    yield "nan_window", seed(SELF | ALL, level, x0=math.nan, y0=0.0, ex=math.inf, ey=-math.inf, raw_window=True)
    yield "zero_cell_size", seed(SQUARE | ALL, grid(3, 3, 0.0, 5.0, 5.0, -9999.0, [1.0] * 9),
                                 grid(2, 2, 0.0, 5.0, 5.0, -9999.0, [1.0] * 4), ex=2.0)
    yield "negative_cell_size", seed(SELF | SQUARE | ALL, grid(3, 3, -2.0, 5.0, 5.0, -9999.0, [1.0] * 9), x0=-2.0,
                                     ex=-6.0)
    yield "one_by_one", seed(SELF | SQUARE | ALL, grid(1, 1, 4, 2002.0, 6998.0, -9999.0, [3.5]), ex=1.0)
    yield "empty_raster", seed(SQUARE | ALL, grid(0, 0, 1, 0.0, 0.0, -9999.0, []), level)
    yield "far_from_origin", seed(ORIGIN | SQUARE | ALL, grid(4, 4, 1, 500000.5, 4000000.5, -9999.0, [2.5] * 16),
                                  grid(2, 2, 2, 500000.0, 4000000.0, -1e10, [1, 2, 3, 4]), ex=4.0,
                                  origin=(499990.0, 3999990.0))
    patchy = grid(40, 36, 1, 100.0, 200.0, -9999.0,
                  [((i * 5 + j * 3) % 17) / 4.0 - 1 if (i + 2 * j) % 13 else None for j in range(36) for i in range(40)])
    yield "tiled_banded_build", seed(TILED | SELF | SQUARE | ALL, patchy, x0=-3.0, y0=-2.0, ex=170.0, step=3)
    yield "infinite_cells", seed(SELF | SQUARE | ALL,
                                 grid(3, 3, 1, 0.0, 0.0, -9999.0, [math.inf, 1, -math.inf, 1, 3.0e38, 1, 1, 1, 1]))


def main():
    folder = os.path.join(HERE, "corpus", "grid")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

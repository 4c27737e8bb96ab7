#!/usr/bin/python3
"""Accuracy of level of detail: two renderings of the same view, one drawn
with every cell (the window mode) and one with `lod`.

    lod_image_diff.py <full resolution png> <lod png>

Prints the share of pixels whose colour differs by more than 8/255 in any
channel, and how many of the water pixels (blue in the full-resolution image,
the colour the bench scene gives its stacked depth grid) differ so.
"""

import sys

import numpy as np
from osgeo import gdal

gdal.UseExceptions()


def read(path):
    ds = gdal.Open(path)
    return np.dstack([ds.GetRasterBand(b).ReadAsArray() for b in (1, 2, 3)]).astype(int)


def main():
    full, lod = read(sys.argv[1]), read(sys.argv[2])
    if full.shape != lod.shape:
        sys.exit("images differ in size: %s %s" % (full.shape, lod.shape))
    differs = np.abs(full - lod).max(axis=2) > 8
    water = full[..., 2] > full[..., 0] + 60
    print("accuracy_pixels_over_8_pct %.3f" % (100.0 * differs.mean()))
    print("accuracy_water_pixels %d" % water.sum())
    print("accuracy_water_pixels_over_8 %d" % (differs & water).sum())


if __name__ == "__main__":
    main()

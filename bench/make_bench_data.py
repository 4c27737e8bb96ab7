#!/usr/bin/python3
"""Writes the benchmark data into one folder:

    big_dem.tif        8000 x 8000 Float32 terrain, 2 m cells (GDAL's default GTiff layout)
    big_scene.txt      that DEM alone, camera above its centre
    batch/dem.tif      1000 x 1000 Float32 terrain, 2 m cells
    batch/depths/      50 water-depth rasters on the same grid, a drifting pond
    batch/out/         where the batch images go
    batch_scene.txt    terrain, one depth grid stacked on it, the depth folder

    /usr/bin/python3 bench/make_bench_data.py <folder>
    /usr/bin/python3 bench/make_bench_data.py --small <folder>
                       a 600 x 400 scene.txt with a depth series, should the
                       demo scene be missing
"""

import os
import sys

import numpy as np
from osgeo import gdal

gdal.UseExceptions()

CELL = 2.0
X0, Y0 = 500000.0, 4100000.0  # lower-left corner of every raster
NODATA = -9999.0
BATCH_SIDE = 1000
BATCH_FILES = 50


def terrain(x, y):
    """Smooth hills and a valley running north-east; x, y in metres."""
    z = 400.0 + 120.0 * np.sin(x / 1500.0) * np.cos(y / 1100.0)
    z += 30.0 * np.sin(x / 230.0 + y / 370.0) + 0.004 * (x + y)
    return z - 80.0 * np.exp(-(((x - y) / 600.0) ** 2))


def create(path, nx, ny=None):
    ny = ny or nx
    ds = gdal.GetDriverByName("GTiff").Create(path, nx, ny, 1, gdal.GDT_Float32)
    ds.SetGeoTransform((X0, CELL, 0.0, Y0 + ny * CELL, 0.0, -CELL))
    ds.GetRasterBand(1).SetNoDataValue(NODATA)
    return ds


def rows_xy(nx, top, count, ny=None):
    """Cell-centre coordinates of file rows top .. top+count-1 (row 0 north)."""
    x = (np.arange(nx) + 0.5) * CELL
    y = ((ny or nx) - (np.arange(top, top + count) + 0.5)) * CELL
    return np.meshgrid(x, y)


def write_big_dem(path, side=8000, block=500):
    ds = create(path, side)
    band = ds.GetRasterBand(1)
    for top in range(0, side, block):
        xx, yy = rows_xy(side, top, block)
        band.WriteArray(terrain(xx, yy).astype(np.float32), 0, top)
    ds = None


def write_batch(folder, nx=BATCH_SIDE, ny=BATCH_SIDE, files=BATCH_FILES):
    xx, yy = rows_xy(nx, 0, ny, ny)
    ds = create(os.path.join(folder, "dem.tif"), nx, ny)
    ds.GetRasterBand(1).WriteArray(terrain(xx, yy).astype(np.float32))
    ds = None
    # A pond of fixed size drifting across the grid: every file has about as
    # many wet cells, so memory over the series shows leaks, not data growth.
    radius = 0.3 * min(nx, ny) * CELL
    for t in range(files):
        s = 0.32 + 0.36 * t / (files - 1)
        cx, cy = s * nx * CELL, (1.0 - s) * ny * CELL
        r2 = ((xx - cx) ** 2 + (yy - cy) ** 2) / radius**2
        depth = np.where(r2 < 1.0, 0.05 + 3.0 * (1.0 - r2), 0.0).astype(np.float32)
        ds = create(os.path.join(folder, "depths", f"depth_{t:03d}.tif"), nx, ny)
        ds.GetRasterBand(1).WriteArray(depth)
        ds = None


def write_small(folder):
    """A 600 x 400 stand-in for the demo scene: terrain, water, depth series."""
    for sub in ("depths", "out"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    write_batch(folder, 600, 400, 20)
    with open(os.path.join(folder, "scene.txt"), "w") as f:
        f.write("out_dir out\ntilesize 1600\n")
        f.write(f"pos {X0 - 200:.0f} {Y0 + 400:.0f} 800\nangles 90 -30\n")
        f.write("grid dem.tif 200 180 150\ngrid depths/depth_010.tif 0 80 255 add\n")
        f.write("tif_dir depths 0 80 255 add 0.05\n")


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--small":
        write_small(os.path.abspath(sys.argv[2]))
        return
    folder = os.path.abspath(sys.argv[1])
    batch = os.path.join(folder, "batch")
    for sub in ("", "batch/depths", "batch/out"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)

    big = os.path.join(folder, "big_dem.tif")
    if not os.path.exists(big):
        write_big_dem(big + ".part")
        os.rename(big + ".part", big)
    big_centre = 8000 * CELL / 2
    with open(os.path.join(folder, "big_scene.txt"), "w") as f:
        f.write(f"pos {X0 + big_centre:.0f} {Y0 + big_centre:.0f} 900\n")
        f.write("angles 30 -35\n")
        f.write(f"grid {big} 200 180 150\n")

    if not os.path.exists(os.path.join(batch, "depths", f"depth_{BATCH_FILES - 1:03d}.tif")):
        write_batch(batch)
    centre = BATCH_SIDE * CELL / 2
    with open(os.path.join(folder, "batch_scene.txt"), "w") as f:
        f.write(f"out_dir {batch}/out\n")
        # A window of 2000 cells around a camera south of the grid holds all of it.
        f.write("tilesize 2000\n")
        f.write(f"pos {X0 + centre:.0f} {Y0 - 500:.0f} 1300\n")
        f.write("angles 0 -35\n")
        f.write(f"grid {batch}/dem.tif 200 180 150\n")
        f.write(f"grid {batch}/depths/depth_000.tif 0 80 255 add\n")
        f.write(f"tif_dir {batch}/depths 0 80 255 add 0.01\n")
    print(f"bench data in {folder}")


if __name__ == "__main__":
    main()

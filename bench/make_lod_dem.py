#!/usr/bin/python3
"""Writes a large synthetic terrain for the level-of-detail benchmarks, the
end-to-end test and the demo: a river winding down a valley between hills,
with metre-scale roughness, as a Float32 GeoTIFF of any size.

    make_lod_dem.py dem OUT.tif --size N [--cell C] [--no-overviews]
    make_lod_dem.py mosaic OUT_FOLDER --tiles N --tile-size K [--cell C]
    make_lod_dem.py depths OUT_FOLDER --dem DEM.tif [--steps S] [--size N]

dem:    one tiled file (512 x 512 blocks, BigTIFF when needed) of N x N cells
        and, unless --no-overviews, internal overviews (average) down to the
        last level under 256 cells.
mosaic: N x N files tile_RR_CC.tif of K x K cells each (with overviews) and
        mosaic.vrt over them; the terrain is the one a single file of
        N*K cells would hold.
depths: S water-depth files depth_000.tif ... of N x N cells (default 2000)
        along the river in the middle of the DEM: the water rises step by
        step; dry cells are no-data (-9999).

The terrain is a function of position over the whole extent (size x cell
metres), so two sizes over the same extent (40000 cells of 1 m, 4000 of 10 m)
are the same landscape at two resolutions. Written block by block: memory
stays at one strip of 512 rows whatever the size. Deterministic.
"""

import argparse
import math
import os
import sys
import time

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
# Written blocks leave the cache as it fills: a small one keeps memory low, not the time.
gdal.SetCacheMax(256 << 20)

BLOCK = 512
NOISE_PERIODS = (1024, 1536)   # multiples of BLOCK: a block's noise is a plain slice
ULX, ULY = 500000.0, 5400000.0
EPSG = 32632
NODATA = -9999.0
SEED = 20240611
# Hills: waves per extent, their height as a fraction of their wavelength (so a larger
# extent has larger hills and the same look) and the direction they run in, degrees.
HILLS = ((2, 0.012, 20), (3, 0.012, 75), (5, 0.01, 130), (8, 0.008, 160), (13, 0.007, 45))


def noise_tile(rng, period, smallest, largest):
    """Periodic noise of unit standard deviation on a 1 m lattice, with features
    between smallest and largest metres (fractal-like: finer means weaker)."""
    white = rng.standard_normal((period, period))
    fy = np.fft.fftfreq(period)[:, None]
    fx = np.fft.rfftfreq(period)[None, :]
    f = np.sqrt(fx ** 2 + fy ** 2)
    gain = np.where((f >= 1.0 / largest) & (f <= 1.0 / smallest), np.maximum(f, 1e-9) ** -1.6, 0.0)
    field = np.fft.irfft2(np.fft.rfft2(white) * gain, s=(period, period))
    return (field / field.std()).astype(np.float32)


class Terrain:
    """Heights of the landscape over an extent of `extent` metres square."""

    def __init__(self, extent):
        self.extent = extent
        rng = np.random.default_rng(SEED)
        # Roughness of a few metres to a few hundred metres on a 1 m lattice; a raster
        # of coarser cells samples it at its cell centres (as a coarser survey would).
        self.noise = [noise_tile(rng, p, 6, 400) for p in NOISE_PERIODS]
        self.hill_phases = rng.uniform(0, 2 * math.pi, size=len(HILLS))

    # All of these take map metres from the west (s) and from the north (t) edge.
    def valley_axis(self, s):
        e = self.extent
        return e * (0.5 + 0.12 * np.sin(2 * math.pi * s / (0.9 * e) + 0.4))

    def river_line(self, s):
        e = self.extent
        # Meanders of a few hundred metres, whatever the extent: a river, not a sine wave.
        wavelength = min(900.0, 0.2 * e)
        amp = 0.35 * wavelength * (0.8 + 0.4 * s / e)
        return self.valley_axis(s) + amp * np.sin(2 * math.pi * s / wavelength + 0.9)

    def heights(self, s, t, r0, c0, cell):
        """Float32 heights of the cells with centres s (columns, metres) x t
        (rows, metres); r0, c0 the block's first row and column (for the noise)."""
        e = np.float32(self.extent)
        s = s.astype(np.float32)[None, :]
        t = t.astype(np.float32)[:, None]
        floor = (260.0 - 90.0 * s / e).astype(np.float32)           # falls downstream
        half_width = np.float32(0.11) * e
        d = (t - self.valley_axis(s).astype(np.float32)) / half_width
        d2 = d * d
        shoulder = d2 / (np.float32(1) + d2)                        # 0 on the floor, 1 on the ridges
        z = floor + (np.float32(40.0) + np.float32(0.006) * e) * shoulder
        # Hills: waves of 1/2 to 1/13 of the extent running in several directions
        # (each a sum of two separable products, so a cell costs a few operations).
        hills = np.zeros((t.shape[0], s.shape[1]), np.float32)
        for (waves, slope, direction), phase in zip(HILLS, self.hill_phases):
            amp = slope * e / waves
            direction = math.radians(direction)
            k = 2 * math.pi * waves / e
            ks, kt = k * math.cos(direction), k * math.sin(direction)
            hills += (np.float32(amp) * np.sin(ks * s + phase)) * np.cos(kt * t)
            hills += (np.float32(amp) * np.cos(ks * s + phase)) * np.sin(kt * t)
        z += hills * shoulder
        # River channel: 3 m deep, about 40 m wide.
        dr = (t - self.river_line(s).astype(np.float32)) * np.float32(1 / 25.0)
        z -= np.float32(3.0) * np.exp(-(dr * dr))
        # Roughness: two periodic tiles of different periods, so the pattern does not repeat
        # within a few kilometres; smaller on the floodplain.
        rough = np.float32(0.4) + np.float32(1.6) * shoulder
        h, w = z.shape
        total = np.zeros((h, w), np.float32)
        for tile, amp in zip(self.noise, (1.0, 0.7)):
            p = tile.shape[0]
            if cell == 1.0 and r0 % p + h <= p and c0 % p + w <= p:  # the usual case: a plain slice
                part = tile[r0 % p:r0 % p + h, c0 % p:c0 % p + w]
            else:
                part = tile[np.ix_(np.floor(t[:, 0]).astype(np.int64) % p,
                                   np.floor(s[0]).astype(np.int64) % p)]
            total += np.float32(amp) * part
        z += rough * total
        return z


def create(path, size_x, size_y, cell, ulx, uly, extra=()):
    big = size_x * size_y * 4 > 3.5e9
    options = ["TILED=YES", "BLOCKXSIZE=%d" % BLOCK, "BLOCKYSIZE=%d" % BLOCK,
               "BIGTIFF=%s" % ("YES" if big else "NO"), *extra]
    ds = gdal.GetDriverByName("GTiff").Create(path, size_x, size_y, 1, gdal.GDT_Float32, options)
    ds.SetGeoTransform((ulx, cell, 0.0, uly, 0.0, -cell))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(EPSG)
    ds.SetProjection(srs.ExportToWkt())
    return ds


def write_terrain(ds, terrain, cell, row0, col0):
    """Fills ds with the terrain cells whose global indices start at (row0, col0),
    one strip of BLOCK rows at a time."""
    band = ds.GetRasterBand(1)
    width, height = ds.RasterXSize, ds.RasterYSize
    for r in range(0, height, BLOCK):
        h = min(BLOCK, height - r)
        strip = np.empty((h, width), np.float32)
        t = (row0 + r + np.arange(h) + 0.5) * cell
        for c in range(0, width, BLOCK):
            w = min(BLOCK, width - c)
            s = (col0 + c + np.arange(w) + 0.5) * cell
            strip[:, c:c + w] = terrain.heights(s, t, row0 + r, col0 + c, cell)
        band.WriteArray(strip, 0, r)


def overview_levels(size):
    levels, f = [], 2
    while size // f >= 256:
        levels.append(f)
        f *= 2
    return levels or [2]


def add_overviews(ds):
    gdal.SetConfigOption("COMPRESS_OVERVIEW", "NONE")
    ds.BuildOverviews("AVERAGE", overview_levels(max(ds.RasterXSize, ds.RasterYSize)))


def make_dem(path, size, cell, overviews):
    began = time.time()
    tmp = path + ".part"
    ds = create(tmp, size, size, cell, ULX, ULY)
    write_terrain(ds, Terrain(size * cell), cell, 0, 0)
    written = time.time()
    if overviews:
        add_overviews(ds)
    ds = None
    os.replace(tmp, path)
    print("%s: %d x %d cells of %g m, %.1f s to write, %.1f s for overviews"
          % (path, size, size, cell, written - began, time.time() - written))


def make_mosaic(folder, tiles, tile_size, cell):
    began = time.time()
    os.makedirs(folder, exist_ok=True)
    terrain = Terrain(tiles * tile_size * cell)
    names = []
    for i in range(tiles):
        for j in range(tiles):
            name = os.path.join(folder, "tile_%02d_%02d.tif" % (i, j))
            tmp = name + ".part"
            ds = create(tmp, tile_size, tile_size, cell, ULX + j * tile_size * cell,
                        ULY - i * tile_size * cell)
            write_terrain(ds, terrain, cell, i * tile_size, j * tile_size)
            add_overviews(ds)
            ds = None
            os.replace(tmp, name)
            names.append(name)
    vrt = os.path.join(folder, "mosaic.vrt")
    gdal.BuildVRT(vrt, names)
    print("%s: %d x %d files of %d x %d cells, %.1f s" % (vrt, tiles, tiles, tile_size, tile_size,
                                                         time.time() - began))


def make_depths(folder, dem_path, steps, size):
    """Depths over a square of the DEM on its river, halfway down: water up to a
    level that rises each step, where it is above the ground."""
    dem = gdal.Open(dem_path)
    gt = dem.GetGeoTransform()
    cell = gt[1]
    width, height = dem.RasterXSize, dem.RasterYSize
    size = min(size, width, height)
    c0 = (width - size) // 2
    # The river's row at the middle column, for a DEM this script wrote.
    river_row = Terrain(width * cell).river_line(np.array([width * cell / 2]))[0] / cell
    r0 = int(min(max(river_row - size / 2, 0), height - size))
    ground = dem.GetRasterBand(1).ReadAsArray(c0, r0, size, size).astype(np.float32)
    os.makedirs(folder, exist_ok=True)
    # The river's own level along the square, from the channel's lowest cells per column.
    bed = np.percentile(ground, 2, axis=0).astype(np.float32)[None, :]
    for k in range(steps):
        depth = bed + np.float32(1.0 + 5.0 * (k + 1) / steps) - ground
        depth[depth <= 0] = NODATA
        path = os.path.join(folder, "depth_%03d.tif" % k)
        ds = gdal.GetDriverByName("GTiff").Create(path + ".part", size, size, 1, gdal.GDT_Float32,
                                                  ["TILED=YES", "COMPRESS=DEFLATE"])
        ds.SetGeoTransform((gt[0] + c0 * cell, cell, 0.0, gt[3] - r0 * cell, 0.0, -cell))
        ds.SetProjection(dem.GetProjection())
        band = ds.GetRasterBand(1)
        band.SetNoDataValue(NODATA)
        band.WriteArray(depth)
        ds = None
        os.replace(path + ".part", path)
    print("%s: %d depth files of %d x %d cells" % (folder, steps, size, size))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="mode", required=True)
    p = sub.add_parser("dem")
    p.add_argument("out")
    p.add_argument("--size", type=int, required=True)
    p.add_argument("--cell", type=float, default=1.0)
    p.add_argument("--no-overviews", action="store_true")
    p = sub.add_parser("mosaic")
    p.add_argument("out")
    p.add_argument("--tiles", type=int, required=True)
    p.add_argument("--tile-size", type=int, required=True)
    p.add_argument("--cell", type=float, default=1.0)
    p = sub.add_parser("depths")
    p.add_argument("out")
    p.add_argument("--dem", required=True)
    p.add_argument("--steps", type=int, default=4)
    p.add_argument("--size", type=int, default=2000)
    a = parser.parse_args()
    if a.mode == "dem":
        if a.size < 1:
            sys.exit("make_lod_dem: --size must be positive")
        make_dem(a.out, a.size, a.cell, not a.no_overviews)
    elif a.mode == "mosaic":
        make_mosaic(a.out, a.tiles, a.tile_size, a.cell)
    else:
        make_depths(a.out, a.dem, a.steps, a.size)


if __name__ == "__main__":
    main()

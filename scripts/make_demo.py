#!/usr/bin/python3
"""Writes a small demo scene for vemo-viewer: a flood wave running down a
meandering river valley.

    /usr/bin/python3 scripts/make_demo.py [output folder]   (default: demo/data)
    /usr/bin/python3 scripts/make_demo.py --large [output folder]
    /usr/bin/python3 scripts/make_demo.py --small [output folder]

--small writes the same valley, scene and layout on 20 m cells (150 x 100)
with 6 of the 20 steps (hours 4, 7, 10, 13, 16 and 19, named by their hour as
the whole series names them), in about a second: for tests that run the
documented commands on the demo's data. The flood is where it is at those hours
in the whole series, so a recipe keyed to the series' time shows the same
flood on both; the first is the first hour the wave covers a fair share of the
floodplain at 20 m cells.

--large writes only the large terrain (about 15 s, 2.2 GB on disk; by
bench/make_lod_dem.py): large/dem.tif, a 20000 x 20000 Float32 GeoTIFF of
1 m cells with overviews (a valley with a river between hills, 20 x 20 km),
and large_scene.txt, which draws it whole with level of detail (`lod`).

Output (all on one 600 x 400 grid of 5 m cells, UTM zone 32N metres):
    dem.tif                      terrain heights
    depths/depth_000..019.tif    water depth (0.05 .. 4 m) per time step, -9999 where dry
    velocity/u/u_000..019.tif, velocity/v/v_000..019.tif
                                 flow per time step (goes with depths/ in natural order)
    velocity/base.tif            arrow height: above the highest water of the series
    mesh/domain.node/.ele/.edge/.poly
                                 coarse triangulation of the domain
    river.gpkg                   river centre line, 3D line strings
    gauges.shp                   gauging stations, 3D points
    scene.txt                    scene file; run the viewer from the folder
    out/                         where screenshots and batch shots go

Deterministic: the noise comes from a fixed seed.
"""

import math
import os
import sys

import numpy as np
from osgeo import gdal, ogr, osr

gdal.UseExceptions()
ogr.UseExceptions()

SEED = 20170511
NX, NY = 600, 400              # columns, rows
CELL = 5.0                     # metres
ULX, ULY = 500000.0, 5400000.0  # upper-left corner of the grid
EPSG = 32632                   # WGS 84 / UTM zone 32N
NODATA = -9999.0
STEPS = 20
HOURS = list(range(STEPS))     # the hour of each step written, one hour apart
ARROW_SECONDS = 15.0           # arrows are the distance the water travels in this time
ARROW_LIFT = 1.5               # metres
MIN_DEPTH = 0.05
MAX_DEPTH = 4.0

LENGTH = NX * CELL             # metres, also of --small's grid


def use_grid(nx, ny, cell, hours):
    """Sets the grid every function here draws on, the hours of the steps
    written, and the cell centres in file order (row 0 north), local metres
    from the lower-left edge."""
    global NX, NY, CELL, STEPS, HOURS, X, Y, XX, YY
    NX, NY, CELL, STEPS, HOURS = nx, ny, cell, len(hours), list(hours)
    X = (np.arange(NX) + 0.5) * CELL
    Y = NY * CELL - (np.arange(NY) + 0.5) * CELL
    XX, YY = np.meshgrid(X, Y)


use_grid(NX, NY, CELL, HOURS)


def valley_axis(x):
    return 1000.0 + 140.0 * np.sin(2 * math.pi * x / 4200.0 + 0.4)


def river_centre(x):
    # Meanders of growing amplitude downstream, on top of the valley's own bend.
    amp = 90.0 + 40.0 * x / LENGTH
    return valley_axis(x) + amp * np.sin(2 * math.pi * x / 720.0 + 0.9)


def river_slope_dy(x, dx=0.5):
    return (river_centre(x + dx) - river_centre(x - dx)) / (2 * dx)


def valley_slope_dy(x, dx=0.5):
    return (valley_axis(x + dx) - valley_axis(x - dx)) / (2 * dx)


def floor_height(x):
    return 197.0 - 0.0028 * x  # floodplain level falls 8.4 m over the valley


def smooth_noise(rng, sigma_cells):
    """White noise low-passed with a Gaussian in the frequency domain, unit std;
    sigma in cells of 5 m, whatever the grid's cells."""
    sigma_cells *= 5.0 / CELL
    white = rng.standard_normal((NY, NX))
    fy = np.fft.fftfreq(NY)[:, None]
    fx = np.fft.rfftfreq(NX)[None, :]
    gain = np.exp(-2 * (math.pi * sigma_cells) ** 2 * (fx ** 2 + fy ** 2))
    field = np.fft.irfft2(np.fft.rfft2(white) * gain, s=(NY, NX))
    return field / field.std()


CHANNEL_DEPTH = 2.0  # bed below floodplain at the centre line
CHANNEL_WIDTH = 11.0  # e-folding half width of the bed profile, metres


def terrain(rng):
    # Perpendicular distance to the river centre line, and offset across the valley.
    d_river = (YY - river_centre(XX)) / np.sqrt(1.0 + river_slope_dy(XX) ** 2)
    d_valley = np.abs(YY - valley_axis(XX))

    z = floor_height(XX) + 0.004 * np.abs(d_river)                 # floodplain falling towards the river
    z += 0.1 * smooth_noise(rng, 3.0) + 0.2 * smooth_noise(rng, 12.0)    # micro relief
    z -= CHANNEL_DEPTH * np.exp(-(d_river / CHANNEL_WIDTH) ** 2)   # channel
    z += 0.5 * np.exp(-((np.abs(d_river) - 24.0) / 9.0) ** 2)      # natural levees

    floodplain = 330.0 + 60.0 * smooth_noise(rng, 60.0)            # irregular wall toe
    s = np.clip((d_valley - floodplain) / 650.0, 0.0, 1.0)
    wall = 0.5 * (1.0 - np.cos(math.pi * s))
    hills = smooth_noise(rng, 25.0)
    z += wall * (112.0 + 9.0 * hills) + s * 3.0 * smooth_noise(rng, 6.0)
    return z.astype(np.float32), d_river


def channel_level(x, t):
    """Water level at the channel centre: base flow plus a flood wave whose front
    reaches x = -300 + 190 t metres at hour t, rising fast and falling slowly."""
    bed = floor_height(x) - CHANNEL_DEPTH
    behind = (-300.0 + 190.0 * t) - x
    wave = np.where(behind > 0, (1.0 - np.exp(-np.maximum(behind, 0) / 160.0))
                    * np.exp(-np.maximum(behind, 0) / 2600.0), 0.0)
    return bed + 0.8 + 3.5 * wave


def water_depth(dem, t):
    depth = channel_level(XX, t) - dem
    depth = np.where(depth >= MIN_DEPTH, np.minimum(depth, MAX_DEPTH), NODATA)
    return depth.astype(np.float32)


def velocity(depth, d_river):
    """Manning velocities along the channel near the centre line, along the valley
    further out."""
    wet = depth != NODATA
    h = np.where(wet, depth, 0.0)
    n = np.where(np.abs(d_river) < 2 * CHANNEL_WIDTH, 0.035, 0.05)
    speed = h ** (2.0 / 3.0) * math.sqrt(0.0028) / n
    w = np.exp(-(d_river / 60.0) ** 2)
    dirx = np.ones_like(w)
    diry = w * river_slope_dy(XX) + (1 - w) * valley_slope_dy(XX)
    norm = np.hypot(dirx, diry)
    # Stored as metres travelled in ARROW_SECONDS: the viewer draws u, v as
    # segment lengths in world units without a scale, so plain m/s (a fraction
    # of one 5 m cell) would be invisible.
    u = np.where(wet, speed * dirx / norm * ARROW_SECONDS, NODATA)
    v = np.where(wet, speed * diry / norm * ARROW_SECONDS, NODATA)
    return u.astype(np.float32), v.astype(np.float32)


def arrow_base(dem, highest_depth):
    """One height for the arrows of every step: ARROW_LIFT over the highest water
    of the series, so that no step's water hides them (a surface and a line a few
    centimetres apart merge in the depth buffer when seen from far away)."""
    wet = highest_depth > 0
    return np.where(wet, dem + highest_depth + ARROW_LIFT, NODATA).astype(np.float32)


def write_raster(path, array, nodata=None):
    drv = gdal.GetDriverByName("GTiff")
    ds = drv.Create(path, NX, NY, 1, gdal.GDT_Float32, options=["COMPRESS=DEFLATE", "PREDICTOR=3"])
    ds.SetGeoTransform((ULX, CELL, 0.0, ULY, 0.0, -CELL))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(EPSG)
    ds.SetProjection(srs.ExportToWkt())
    band = ds.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    band.WriteArray(array)
    ds = None


def sample_bilinear(dem, x, y):
    """DEM value at local metres (x, y); y measured from the south edge."""
    fi = np.clip(x / CELL - 0.5, 0, NX - 1.000001)
    fj = np.clip((NY * CELL - y) / CELL - 0.5, 0, NY - 1.000001)  # file row
    i0, j0 = np.floor(fi).astype(int), np.floor(fj).astype(int)
    a, b = fi - i0, fj - j0
    return ((1 - a) * (1 - b) * dem[j0, i0] + a * (1 - b) * dem[j0, i0 + 1]
            + (1 - a) * b * dem[j0 + 1, i0] + a * b * dem[j0 + 1, i0 + 1])


def write_mesh(folder, dem):
    """Structured triangulation over the cell centres, 40 x 25 nodes, in the
    Triangle file family; node numbers start at 1."""
    mx, my = 40, 25
    xs = np.linspace(X[0], X[-1], mx)
    ys = np.linspace(Y[-1], Y[0], my)  # south to north
    gx, gy = np.meshgrid(xs, ys)
    # Lift so the wireframe stays above the terrain between the nodes.
    gz = sample_bilinear(dem, gx, gy) + 2.5
    x0, y0 = ULX, ULY - NY * CELL

    def node(i, j):
        return j * mx + i + 1

    boundary = lambda i, j: i in (0, mx - 1) or j in (0, my - 1)
    base = os.path.join(folder, "domain")
    with open(base + ".node", "w") as f:
        f.write(f"{mx * my} 2 1 1\n")
        for j in range(my):
            for i in range(mx):
                f.write(f"{node(i, j)} {x0 + gx[j, i]:.3f} {y0 + gy[j, i]:.3f} "
                        f"{gz[j, i]:.3f} {int(boundary(i, j))}\n")

    triangles = []
    for j in range(my - 1):
        for i in range(mx - 1):
            a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            # Alternate the diagonal; both triangles stay counter-clockwise from above.
            if (i + j) % 2 == 0:
                triangles += [(a, b, c), (a, c, d)]
            else:
                triangles += [(a, b, d), (b, c, d)]
    with open(base + ".ele", "w") as f:
        f.write(f"{len(triangles)} 3 0\n")
        for k, t in enumerate(triangles, 1):
            f.write(f"{k} {t[0]} {t[1]} {t[2]}\n")

    uses = {}
    order = []
    for t in triangles:
        for p, q in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
            key = (min(p, q), max(p, q))
            if key not in uses:
                uses[key] = 0
                order.append(key)
            uses[key] += 1
    with open(base + ".edge", "w") as f:
        f.write(f"{len(order)} 1\n")
        for k, (p, q) in enumerate(order, 1):
            f.write(f"{k} {p} {q} {1 if uses[(p, q)] == 1 else 0}\n")

    ring = ([node(i, 0) for i in range(mx)] + [node(mx - 1, j) for j in range(1, my)]
            + [node(i, my - 1) for i in range(mx - 2, -1, -1)]
            + [node(0, j) for j in range(my - 2, 0, -1)])
    with open(base + ".poly", "w") as f:
        f.write("0 2 1 1\n")  # nodes come from domain.node
        f.write(f"{len(ring)} 1\n")
        for k in range(len(ring)):
            f.write(f"{k + 1} {ring[k]} {ring[(k + 1) % len(ring)]} 1\n")
        f.write("0\n")  # no holes
    return mx * my, len(triangles), len(order), len(ring)


def spatial_ref():
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(EPSG)
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return srs


def highest_level(x):
    return np.max([channel_level(x, t) for t in HOURS], axis=0)


def write_vectors(folder):
    x0, y0 = ULX, ULY - NY * CELL
    # Centre line every 10 m, drawn 1.5 m above the highest water of the series
    # so that it is never hidden under the water surface.
    xs = np.arange(X[0], X[-1] + 0.1, 10.0)
    ys = river_centre(xs)
    zs = highest_level(xs) + 1.5
    gdal.SetConfigOption("OGR_CURRENT_DATE", "2017-05-11T00:00:00Z")  # reproducible file
    path = os.path.join(folder, "river.gpkg")
    ds = ogr.GetDriverByName("GPKG").CreateDataSource(path)
    layer = ds.CreateLayer("river_centreline", spatial_ref(), ogr.wkbLineString25D)
    layer.CreateField(ogr.FieldDefn("reach", ogr.OFTString))
    cuts = [0, len(xs) // 3, 2 * len(xs) // 3, len(xs) - 1]
    for name, a, b in zip(("upper", "middle", "lower"), cuts[:-1], cuts[1:]):
        line = ogr.Geometry(ogr.wkbLineString25D)
        for k in range(a, b + 1):
            line.AddPoint(float(x0 + xs[k]), float(y0 + ys[k]), float(zs[k]))
        feature = ogr.Feature(layer.GetLayerDefn())
        feature.SetField("reach", name)
        feature.SetGeometry(line)
        layer.CreateFeature(feature)
    ds = None
    gdal.SetConfigOption("OGR_CURRENT_DATE", None)

    # Gauges on the right bank, their points 5 m above the highest water.
    path = os.path.join(folder, "gauges.shp")
    ds = ogr.GetDriverByName("ESRI Shapefile").CreateDataSource(path)
    layer = ds.CreateLayer("gauges", spatial_ref(), ogr.wkbPoint25D)
    layer.CreateField(ogr.FieldDefn("name", ogr.OFTString))
    layer.CreateField(ogr.FieldDefn("chainage", ogr.OFTReal))
    for k, gx in enumerate((250.0, 900.0, 1500.0, 2150.0, 2750.0)):
        slope = float(river_slope_dy(np.array(gx)))
        norm = math.hypot(1.0, slope)
        px = gx + 30.0 * slope / norm
        py = float(river_centre(np.array(gx))) - 30.0 / norm
        pz = float(highest_level(np.array(gx))) + 5.0
        point = ogr.Geometry(ogr.wkbPoint25D)
        point.AddPoint(x0 + px, y0 + py, pz)
        feature = ogr.Feature(layer.GetLayerDefn())
        feature.SetField("name", f"G{k + 1}")
        feature.SetField("chainage", gx)
        feature.SetGeometry(point)
        layer.CreateFeature(feature)
    ds = None


SCENE = """\
# Demo scene: a flood wave running down a meandering river valley
# (600 x 400 cells of 5 m, UTM zone 32N). Paths are relative to the working
# directory of the viewer, so start it from this folder:
#     cd demo/data && ../../build/vemo-viewer scene.txt
#
# Keys: arrows fly, q / a up / down, + / - step length, right mouse drag turns,
# i selects the next layer (name in the lower-left corner), o cycles its display
# mode (grid: points, row lines, column lines, both, lit triangles, lit quads,
# nothing; mesh: points, wireframe, surface, nothing), k background, u shading,
# l legend on / off, e / E vertical exaggeration up / down, space prints the
# camera, m screenshot, n batch shots of the depth series, Esc quits.

# Sunlight from the north-west, 45 degrees up, fixed in the world.
light 315 45

# Screenshots (m) and batch shots (n) are written here; the folder must exist.
out_dir out

# Side of the square of cells built around the camera; large enough to hold
# the whole DEM from any point of view in or near the valley.
tilesize 1600

# Camera: map x, y and height (m), about 360 m above the valley floor just
# west of the upstream end. It looks east, down the valley (heading clockwise
# from north, 90 = east), and down onto the flood (pitch below 0).
pos {pos}
angles {angles}

# Terrain, light brown, as lit triangles; the first grid is the base of every
# "add" grid.
grid dem.tif 200 180 150
mode 5

# Water depth of the first time step, blue, stacked on the terrain, shown
# with the first step's arrows until you step (. and ,) or play (p) the series.
# It must be the last grid: the batch shots (n) replace the last grid with each
# file of tif_dir. Coloured by depth (0 to 4 m, the legend in the top-right
# corner).
grid depths/depth_{first:03d}.tif 0 80 255 add
ramp depth 0 4
label Water depth [m]
mode 5

# Computational mesh, grey wireframe floating 2.5 m over the terrain
# (reads mesh/domain.node, .ele, .edge, .poly).
mesh mesh/domain 100 100 100

# River centre line (3D line strings, orange) and gauges (3D points, magenta).
# Only the first layer of a data source is read.
vector river.gpkg 255 128 0
vector gauges.shp 255 0 255

# Flow arrows, yellow, every 8th row and column, of the step shown: the files
# of velocity/u and velocity/v go with those of depths in natural order, so the
# arrows move with the water. base.tif is the highest water surface of the
# series plus {lift:g} m, so the arrows are not lost in it from afar; the
# rasters share grid and no-data value; u and v hold the distance travelled in
# {arrow:g} s, since the viewer draws them as lengths.
vector_field_series velocity/base.tif velocity/u velocity/v 8 255 255 0
arrows 1

# Batch shots: every depth grid on the terrain, cells under 5 cm left out,
# coloured over the depth range of the whole series so that frames compare.
tif_dir depths 0 80 255 add 0.05
ramp depth series
label Water depth [m]
mode 5
"""


def write_scene(folder):
    x0, y0 = ULX, ULY - NY * CELL
    pos = f"{x0 - 200:.0f} {y0 + 1000:.0f} 560"
    with open(os.path.join(folder, "scene.txt"), "w") as f:
        f.write(SCENE.format(pos=pos, angles="88 -27", first=HOURS[0], arrow=ARROW_SECONDS, lift=ARROW_LIFT))


LARGE_SIDE = 20000
LARGE_SCENE = """# A 20 x 20 km terrain of 1 m cells (400 million cells, 1.6 GB of heights),
# drawn whole: tiles are read from the file as the view needs them, at the
# resolution their distance asks for (heights off by at most 2 pixels).
out_dir out
pos 501500 5383500 2200
angles 55 -25
grid large/dem.tif 200 180 150
ramp elevation auto
label Height [m]
mode 5
exaggerate 2
lod 2
"""


def write_large(root, folder):
    """The large terrain, through the benchmarks' generator (one place for it)."""
    sys.path.insert(0, os.path.join(root, "bench"))
    import make_lod_dem  # noqa: E402
    os.makedirs(os.path.join(folder, "large"), exist_ok=True)
    make_lod_dem.make_dem(os.path.join(folder, "large", "dem.tif"), LARGE_SIDE, 1.0, True)
    with open(os.path.join(folder, "large_scene.txt"), "w") as f:
        f.write(LARGE_SCENE)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = sys.argv[1:]
    large = "--large" in args
    if "--small" in args:
        use_grid(150, 100, 20.0, (4, 7, 10, 13, 16, 19))
    args = [a for a in args if a not in ("--large", "--small")]
    folder = args[0] if args else os.path.join(root, "demo", "data")
    if large:
        write_large(root, folder)
        return
    for sub in ("", "depths", "velocity", "velocity/u", "velocity/v", "mesh", "out"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    for name in ("river.gpkg", "gauges.shp", "gauges.shx", "gauges.dbf", "gauges.prj", "gauges.cpg"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))  # OGR does not overwrite data sources

    rng = np.random.default_rng(SEED)
    dem, d_river = terrain(rng)
    write_raster(os.path.join(folder, "dem.tif"), dem)

    wet_counts = []
    highest = np.zeros_like(dem)
    for t in HOURS:
        depth = water_depth(dem, t)
        wet_counts.append(int((depth != NODATA).sum()))
        highest = np.maximum(highest, np.where(depth != NODATA, depth, 0.0))
        write_raster(os.path.join(folder, "depths", f"depth_{t:03d}.tif"), depth, NODATA)
        u, v = velocity(depth, d_river)
        write_raster(os.path.join(folder, "velocity", "u", f"u_{t:03d}.tif"), u, NODATA)
        write_raster(os.path.join(folder, "velocity", "v", f"v_{t:03d}.tif"), v, NODATA)
    write_raster(os.path.join(folder, "velocity", "base.tif"), arrow_base(dem, highest), NODATA)

    nodes, tri, edges, segs = write_mesh(os.path.join(folder, "mesh"), dem)
    write_vectors(folder)
    write_scene(folder)

    print(f"demo scene written to {folder}")
    print(f"  dem.tif {NX} x {NY} cells of {CELL:g} m, heights {dem.min():.1f} .. {dem.max():.1f} m")
    print(f"  depths/: {STEPS} steps, wet cells {wet_counts[0]} .. {max(wet_counts)}")
    print(f"  mesh/domain: {nodes} nodes, {tri} triangles, {edges} edges, {segs} segments")


if __name__ == "__main__":
    main()

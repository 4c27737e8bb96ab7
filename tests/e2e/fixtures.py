"""Fixture files for the end-to-end tests, written through GDAL/OGR."""

import numpy as np
from osgeo import gdal, ogr

gdal.UseExceptions()


def write_raster(path, rows_top_down, x0=0.0, ytop=None, cell=1.0, nodata=None, dtype=gdal.GDT_Float32):
    """A GeoTIFF whose first row is the northern one."""
    array = np.asarray(rows_top_down, dtype=float)
    height, width = array.shape
    if ytop is None:
        ytop = height * cell
    ds = gdal.GetDriverByName("GTiff").Create(path, width, height, 1, dtype)
    ds.SetGeoTransform((x0, cell, 0, ytop, 0, -cell))
    band = ds.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    band.WriteArray(array)
    ds = None
    return path


def write_lines(path, lines, driver="ESRI Shapefile"):
    """A line-string layer, one feature per list of (x, y) vertices."""
    ds = ogr.GetDriverByName(driver).CreateDataSource(path)
    layer = ds.CreateLayer("lines", geom_type=ogr.wkbLineString)
    for vertices in lines:
        feature = ogr.Feature(layer.GetLayerDefn())
        line = ogr.Geometry(ogr.wkbLineString)
        for x, y in vertices:
            line.AddPoint_2D(x, y)
        feature.SetGeometry(line)
        layer.CreateFeature(feature)
    ds = None
    return path


def write_mesh(base, nodes, triangles):
    """A .node/.ele pair, numbered from 1; nodes are (x, y, z)."""
    with open(base + ".node", "w") as f:
        f.write("%d 2 1 1\n" % len(nodes))
        for k, (x, y, z) in enumerate(nodes, 1):
            f.write("%d %r %r %r 0\n" % (k, x, y, z))
    with open(base + ".ele", "w") as f:
        f.write("%d 3 0\n" % len(triangles))
        for k, (a, b, c) in enumerate(triangles, 1):
            f.write("%d %d %d %d\n" % (k, a + 1, b + 1, c + 1))
    return base


def read_png(path):
    """(height, width, 3) uint8 array of an RGB PNG."""
    ds = gdal.Open(path)
    assert ds.RasterCount == 3, "PNG has %d bands" % ds.RasterCount
    for band in range(1, 4):
        assert ds.GetRasterBand(band).DataType == gdal.GDT_Byte
    array = np.dstack([ds.GetRasterBand(b).ReadAsArray() for b in (1, 2, 3)])
    ds = None
    return array

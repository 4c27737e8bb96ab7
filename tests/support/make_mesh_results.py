"""Writes the NetCDF mesh-result fixtures of the unit and malformed-input tests
into the folder given, with the netCDF4 bindings: UGRID files (a mixed mesh of
one quad and two triangles) and SWW files (ANUGA's layout), good and broken.
The values follow simple formulas; the tests read them back through the
netCDF library and compare."""

import sys

import netCDF4
import numpy as np

FILL = -999

# Six nodes; the quad's diagonal 1-3 is the shorter one.
NODE_X = [0.0, 10.0, 20.0, 0.0, 12.0, 20.0]
NODE_Y = [0.0, 0.0, 0.0, 10.0, 10.0, 10.0]
FACES = [[0, 1, 4, 3], [1, 2, 5, FILL], [1, 5, 4, FILL]]
HOURS = [0.0, 0.5, 1.0]


def bed(x, y):
    return 100.0 + 0.1 * x + 0.05 * y


def ugrid(path, *, topology_attrs=None, faces=None, start_index=1, fill=FILL, node_var_dims=None,
          extra=None):
    """A UGRID file; keywords change one thing to make it malformed."""
    with netCDF4.Dataset(path, "w") as nc:
        nc.Conventions = "CF-1.8 UGRID-1.0"
        nc.createDimension("nNodes", len(NODE_X))
        nc.createDimension("nFaces", len(FACES))
        nc.createDimension("nMax_face_nodes", 4)
        nc.createDimension("time", None)
        mesh = nc.createVariable("mesh2d", "i4")
        attrs = {"cf_role": "mesh_topology", "topology_dimension": 2,
                 "node_coordinates": "mesh2d_node_x mesh2d_node_y",
                 "face_node_connectivity": "mesh2d_face_nodes", "face_dimension": "nFaces"}
        attrs.update(topology_attrs or {})
        for key, value in attrs.items():
            if value is not None:
                mesh.setncattr(key, value)
        for name, values, standard in (("mesh2d_node_x", NODE_X, "projection_x_coordinate"),
                                       ("mesh2d_node_y", NODE_Y, "projection_y_coordinate")):
            var = nc.createVariable(name, "f8", ("nNodes",))
            var.standard_name = standard
            var[:] = values
        corners = np.array(faces if faces is not None else FACES, dtype=np.int32)
        connectivity = nc.createVariable("mesh2d_face_nodes", "i4", ("nFaces", "nMax_face_nodes"),
                                         fill_value=fill if fill is not None else False)
        if start_index is not None:
            connectivity.start_index = start_index
            corners = np.where(corners == FILL, fill, corners + start_index)
        connectivity[:] = corners
        time = nc.createVariable("time", "f8", ("time",))
        time.units = "hours since 2026-03-01 00:00:00"
        time.standard_name = "time"
        time[:] = HOURS

        x = np.array(NODE_X)
        y = np.array(NODE_Y)
        node_z = nc.createVariable("mesh2d_node_z", "f4", node_var_dims or ("nNodes",))
        node_z.mesh, node_z.location, node_z.standard_name = "mesh2d", "node", "altitude"
        node_z[:] = bed(x, y) if node_var_dims is None else np.zeros(node_z.shape)

        # Water level on faces rising 0.5 m an hour over a level at 102; face 2 has no value at step 0.
        s1 = nc.createVariable("mesh2d_s1", "f4", ("time", "nFaces"), fill_value=-999.0)
        s1.mesh, s1.location, s1.standard_name = "mesh2d", "face", "sea_surface_height"
        levels = np.array([[102.0 + 0.5 * h + 0.25 * f for f in range(len(FACES))] for h in HOURS])
        levels = np.ma.masked_array(levels, mask=np.zeros(levels.shape, dtype=bool))
        levels.mask[0, 2] = True
        s1[:] = levels
        for name, standard, sign in (("mesh2d_ucx", "sea_water_x_velocity", 1.0),
                                     ("mesh2d_ucy", "sea_water_y_velocity", -1.0)):
            var = nc.createVariable(name, "f4", ("time", "nFaces"))
            var.mesh, var.location, var.standard_name = "mesh2d", "face", standard
            var[:] = [[sign * (0.3 + 0.1 * f + h) for f in range(len(FACES))] for h in HOURS]
        if extra:
            extra(nc)


def sww(path, *, moving_bed=False, bed_name="elevation"):
    """ANUGA's layout: a 30 x 20 m rectangle of two triangles placed at (1000, 2000);
    older versions name the bed z (bed_name)."""
    with netCDF4.Dataset(path, "w") as nc:
        nc.xllcorner = 1000.0
        nc.yllcorner = 2000.0
        nc.starttime = 1772323200.0  # 2026-03-01 00:00:00 UTC
        nc.createDimension("number_of_volumes", 2)
        nc.createDimension("number_of_vertices", 3)
        nc.createDimension("number_of_points", 4)
        nc.createDimension("number_of_timesteps", None)
        x = np.array([0.0, 30.0, 30.0, 0.0])
        y = np.array([0.0, 0.0, 20.0, 20.0])
        nc.createVariable("x", "f4", ("number_of_points",))[:] = x
        nc.createVariable("y", "f4", ("number_of_points",))[:] = y
        nc.createVariable("volumes", "i4", ("number_of_volumes", "number_of_vertices"))[:] = [[0, 1, 2], [0, 2, 3]]
        seconds = [0.0, 60.0, 120.0]
        nc.createVariable("time", "f8", ("number_of_timesteps",))[:] = seconds
        if moving_bed:
            elevation = nc.createVariable(bed_name, "f4", ("number_of_timesteps", "number_of_points"))
            elevation[:] = [0.1 * x - 0.01 * t for t in seconds]
        else:
            nc.createVariable(bed_name, "f4", ("number_of_points",))[:] = 0.1 * x
        # Stage over a bed sloping 0.1: node 1 and 2 (x = 30) dry at first.
        stage = np.array([[2.0 + 0.5 * k, 1.5 + 0.5 * k, 3.5 + 0.5 * k, 2.5 + 0.5 * k] for k in range(3)])
        nc.createVariable("stage", "f4", ("number_of_timesteps", "number_of_points"))[:] = stage
        nc.createVariable("xmomentum", "f4", ("number_of_timesteps", "number_of_points"))[:] = 0.3 * stage
        nc.createVariable("ymomentum", "f4", ("number_of_timesteps", "number_of_points"))[:] = -0.4 * stage


SLOPE_LEVELS = [4.0, 6.0, 8.0]


def sloped_bed(path, with_bed=True, file_format="NETCDF4", *, bed_as_depth=None, depth_classes=False, seconds=None,
               nan_node=None):
    """A 100 x 50 m triangle mesh (10 m cells, two triangles each) over a bed
    rising 0.1 eastwards from 0, under a level water surface at 4, 6 and 8 m:
    node depths max(0, level - bed), so the water reaches x = 40, 60 and 80.
    Speed on faces: the face's number plus its step, tenths. file_format as
    netCDF4.Dataset takes it (NETCDF3_CLASSIC: the steps are records, last).
    Variants: the bed as a depth below the datum (positive down) under the
    name given, the water depth as classes (flag_values, as classified maps
    hold it), other step times, a node without a position."""
    columns, rows = 11, 6
    xs = np.array([10.0 * i for j in range(rows) for i in range(columns)])
    ys = np.array([10.0 * j for j in range(rows) for i in range(columns)])
    faces = []
    for j in range(rows - 1):
        for i in range(columns - 1):
            a, b = j * columns + i, j * columns + i + 1
            c, d = b + columns, a + columns
            faces += [[a, b, c], [a, c, d]]
    with netCDF4.Dataset(path, "w", format=file_format) as nc:
        nc.Conventions = "CF-1.8 UGRID-1.0"
        nc.createDimension("nNodes", len(xs))
        nc.createDimension("nFaces", len(faces))
        nc.createDimension("nMax_face_nodes", 3)
        nc.createDimension("time", None)
        mesh = nc.createVariable("mesh2d", "i4")
        for key, value in {"cf_role": "mesh_topology", "topology_dimension": 2,
                           "node_coordinates": "mesh2d_node_x mesh2d_node_y",
                           "face_node_connectivity": "mesh2d_face_nodes", "face_dimension": "nFaces"}.items():
            mesh.setncattr(key, value)
        node_x = xs.copy()
        if nan_node is not None:
            node_x[nan_node] = np.nan
        nc.createVariable("mesh2d_node_x", "f8", ("nNodes",))[:] = node_x
        nc.createVariable("mesh2d_node_y", "f8", ("nNodes",))[:] = ys
        connectivity = nc.createVariable("mesh2d_face_nodes", "i4", ("nFaces", "nMax_face_nodes"))
        connectivity.start_index = 0
        connectivity[:] = np.array(faces, dtype=np.int32)
        time = nc.createVariable("time", "f8", ("time",))
        time.units = "seconds since 2026-03-01 00:00:00"
        time.standard_name = "time"
        steps = [0.0, 1800.0, 3600.0] if seconds is None else seconds
        time[:] = steps
        if bed_as_depth:
            bathymetry = nc.createVariable(bed_as_depth, "f4", ("nNodes",))
            bathymetry.mesh, bathymetry.location = "mesh2d", "node"
            bathymetry.standard_name = "sea_floor_depth_below_geoid"
            bathymetry[:] = -0.1 * xs
        elif with_bed:
            bed_z = nc.createVariable("mesh2d_node_z", "f4", ("nNodes",))
            bed_z.mesh, bed_z.location, bed_z.standard_name = "mesh2d", "node", "altitude"
            bed_z[:] = 0.1 * xs
        levels = SLOPE_LEVELS[:len(steps)]
        depths = [np.maximum(0.0, level - 0.1 * xs) for level in levels] + [0.0 * xs] * (len(steps) - len(levels))
        if depth_classes:
            depth = nc.createVariable("mesh2d_waterdepth", "i4", ("time", "nNodes"))
            depth.flag_values = np.array([1, 2, 3], dtype=np.int32)
            depth.flag_meanings = "0.0-0.5 0.5-2.0 above_2.0"
            depth[:] = [np.digitize(d, [0.5, 2.0]) + 1 for d in depths]
        else:
            depth = nc.createVariable("mesh2d_waterdepth", "f4", ("time", "nNodes"))
            depth[:] = depths
        depth.mesh, depth.location = "mesh2d", "node"
        speed = nc.createVariable("mesh2d_ucmag", "f4", ("time", "nFaces"))
        speed.mesh, speed.location = "mesh2d", "face"
        speed[:] = [[0.1 * (f + k) for f in range(len(faces))] for k in range(len(steps))]


def no_faces(path):
    """A UGRID mesh of three nodes and no face."""
    with netCDF4.Dataset(path, "w") as nc:
        nc.createDimension("nNodes", 3)
        nc.createDimension("nFaces", 0)
        nc.createDimension("nMax_face_nodes", 3)
        mesh = nc.createVariable("mesh2d", "i4")
        for key, value in {"cf_role": "mesh_topology", "topology_dimension": 2,
                           "node_coordinates": "mesh2d_node_x mesh2d_node_y",
                           "face_node_connectivity": "mesh2d_face_nodes", "face_dimension": "nFaces"}.items():
            mesh.setncattr(key, value)
        nc.createVariable("mesh2d_node_x", "f8", ("nNodes",))[:] = [0.0, 10.0, 0.0]
        nc.createVariable("mesh2d_node_y", "f8", ("nNodes",))[:] = [0.0, 0.0, 10.0]
        nc.createVariable("mesh2d_face_nodes", "i4", ("nFaces", "nMax_face_nodes"))


def damaged_classic(folder):
    """Copies of the classic sloped bed, damaged as files copied or written
    in part are: the last 300 bytes missing (within the last step's speeds),
    cut in half (within the mesh), only the header, and a header whose node
    count no file could hold."""
    whole = f"{folder}/sloped_bed_classic.nc"
    with open(whole, "rb") as f:
        data = f.read()
    # The library writes the data right after the header, each variable
    # padded to four bytes.
    with netCDF4.Dataset(whole) as nc:
        header = len(data) - sum((var.dtype.itemsize * int(np.prod(var.shape)) + 3) // 4 * 4
                                 for var in nc.variables.values())
    for name, part in (("cut_short.nc", data[:-300]), ("cut_in_half.nc", data[:len(data) // 2]),
                       ("header_only.nc", data[:header])):
        with open(f"{folder}/{name}", "wb") as f:
            f.write(part)
    # The first dimension (nNodes) is named by 4 bytes of length and 8 of
    # padded name, its length follows.
    at = data.index(b"nNodes") + 8
    with open(f"{folder}/impossible_sizes.nc", "wb") as f:
        f.write(data[:at] + (0x7FFFFFFF).to_bytes(4, "big") + data[at + 4:])


def second_time(nc):
    nc.createDimension("time2", 2)
    var = nc.createVariable("mesh2d_other", "f4", ("time2", "nNodes"))
    var.mesh, var.location = "mesh2d", "node"
    var[:] = np.ones((2, len(NODE_X)))


def time_last(nc):
    var = nc.createVariable("mesh2d_turned", "f4", ("nNodes", "time"))
    var.mesh, var.location = "mesh2d", "node"
    var[:] = np.ones((len(NODE_X), len(HOURS)))


def main(folder):
    ugrid(f"{folder}/ugrid_mixed.nc")
    sww(f"{folder}/fixed_bed.sww")
    sloped_bed(f"{folder}/sloped_bed.nc")
    sloped_bed(f"{folder}/depth_without_bed.nc", with_bed=False)
    sww(f"{folder}/moving_bed.sww", moving_bed=True)
    # Classic layouts, whose length the header tells.
    sloped_bed(f"{folder}/sloped_bed_classic.nc", file_format="NETCDF3_CLASSIC")
    sloped_bed(f"{folder}/sloped_bed_64bit.nc", file_format="NETCDF3_64BIT_OFFSET")
    sloped_bed(f"{folder}/sloped_bed_cdf5.nc", file_format="NETCDF3_64BIT_DATA")
    with netCDF4.Dataset(f"{folder}/one_record_variable.nc", "w", format="NETCDF3_CLASSIC") as nc:
        nc.title = "a lone record variable of shorts is not padded within its record"
        nc.createDimension("n", 3)
        nc.createDimension("time", None)
        nc.createVariable("x", "f8", ("n",))[:] = [1, 2, 3]
        nc.createVariable("level", "i2", ("time", "n"))[:] = [[1, 2, 3], [4, 5, 6]]
    sww(f"{folder}/bed_named_z.sww", bed_name="z")
    sloped_bed(f"{folder}/bed_as_depth.nc", bed_as_depth="bathymetry")
    sloped_bed(f"{folder}/bed_as_depth_named_depth.nc", bed_as_depth="depth")
    sloped_bed(f"{folder}/depth_classes.nc", depth_classes=True)
    damaged_classic(folder)
    # Malformed files: one fault each.
    ugrid(f"{folder}/no_node_coordinates.nc", topology_attrs={"node_coordinates": None})
    ugrid(f"{folder}/no_face_node_connectivity.nc", topology_attrs={"face_node_connectivity": None})
    ugrid(f"{folder}/network_topology.nc", topology_attrs={"topology_dimension": 1})
    ugrid(f"{folder}/index_out_of_range.nc", faces=[[0, 1, 4, 3], [1, 2, 7, FILL], [1, 5, 4, FILL]])
    ugrid(f"{folder}/one_based_marked_zero.nc", start_index=0,
          faces=[[c + 1 if c != FILL else FILL for c in f] for f in FACES])
    ugrid(f"{folder}/one_based_unmarked.nc", start_index=None,
          faces=[[c + 1 if c != FILL else FILL for c in f] for f in FACES])
    ugrid(f"{folder}/fill_in_connectivity.nc", faces=[[0, 1, 4, 3], [1, FILL, FILL, FILL], [1, 5, 4, FILL]])
    ugrid(f"{folder}/undeclared_fill.nc", fill=None, start_index=None,
          faces=[[0, 1, 4, 3], [1, 2, 5, -1], [1, 5, 4, -1]])
    ugrid(f"{folder}/second_time.nc", extra=second_time)
    ugrid(f"{folder}/time_last.nc", extra=time_last)
    ugrid(f"{folder}/bed_on_faces_dimension.nc", node_var_dims=("nFaces",))
    sloped_bed(f"{folder}/no_steps.nc", seconds=[])
    sloped_bed(f"{folder}/node_without_place.nc", nan_node=0)
    no_faces(f"{folder}/no_faces.nc")
    with netCDF4.Dataset(f"{folder}/no_mesh.nc", "w") as nc:
        nc.createDimension("n", 3)
        nc.createVariable("depth", "f4", ("n",))[:] = [1, 2, 3]


if __name__ == "__main__":
    main(sys.argv[1])

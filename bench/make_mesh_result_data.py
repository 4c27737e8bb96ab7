"""Writes the mesh-result benchmark's UGRID file: a triangulated 708 x 708
node grid (999,698 triangles, 501,264 nodes, 10 m spacing) with a bed on the
nodes and a water level on the faces over 100 steps (about 420 MB).

    python3 make_mesh_result_data.py OUT.nc"""

import os
import sys

import netCDF4
import numpy as np

SIDE = 708
STEPS = 100


def main(path):
    if os.path.exists(path):
        return
    n = np.arange(SIDE * SIDE, dtype=np.int32).reshape(SIDE, SIDE)
    a, b, c, d = n[:-1, :-1].ravel(), n[:-1, 1:].ravel(), n[1:, 1:].ravel(), n[1:, :-1].ravel()
    faces = np.concatenate([np.stack([a, b, c], 1), np.stack([a, c, d], 1)])
    rows, cols = np.divmod(np.arange(SIDE * SIDE), SIDE)
    x, y = 500000.0 + 10.0 * cols, 6000000.0 + 10.0 * rows
    partial = path + ".part"
    with netCDF4.Dataset(partial, "w") as nc:
        nc.Conventions = "CF-1.8 UGRID-1.0"
        nc.createDimension("nNodes", SIDE * SIDE)
        nc.createDimension("nFaces", len(faces))
        nc.createDimension("nMax_face_nodes", 3)
        nc.createDimension("time", STEPS)
        mesh = nc.createVariable("mesh2d", "i4")
        mesh.cf_role, mesh.topology_dimension = "mesh_topology", 2
        mesh.node_coordinates = "mesh2d_node_x mesh2d_node_y"
        mesh.face_node_connectivity = "mesh2d_face_nodes"
        nc.createVariable("mesh2d_node_x", "f8", ("nNodes",))[:] = x
        nc.createVariable("mesh2d_node_y", "f8", ("nNodes",))[:] = y
        connectivity = nc.createVariable("mesh2d_face_nodes", "i4", ("nFaces", "nMax_face_nodes"))
        connectivity.start_index = 0
        connectivity[:] = faces
        time = nc.createVariable("time", "f8", ("time",))
        time.units = "seconds since 2026-03-01 00:00:00"
        time[:] = np.arange(STEPS) * 600.0
        bed = nc.createVariable("mesh2d_node_z", "f4", ("nNodes",))
        bed.mesh, bed.location, bed.standard_name = "mesh2d", "node", "altitude"
        bed[:] = 0.001 * (x - x[0])
        level = nc.createVariable("mesh2d_s1", "f4", ("time", "nFaces"))
        level.mesh, level.location, level.standard_name = "mesh2d", "face", "sea_surface_height"
        base = np.linspace(0.0, 7.0, len(faces), dtype=np.float32)
        for step in range(STEPS):
            level[step, :] = base + 0.01 * step
    os.replace(partial, path)


if __name__ == "__main__":
    main(sys.argv[1])

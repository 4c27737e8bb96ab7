"""Writes the seed corpus of fuzz_mesh_netcdf: the NetCDF mesh-result
fixtures of the unit tests (tests/support/make_mesh_results.py), UGRID and
SWW, good and broken, in the classic 64-bit offset format the target tries.
Usage: python3 make_netcdf_seeds.py [folder] (default corpus/mesh_netcdf)."""

import functools
import os
import sys
import tempfile

import netCDF4

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
import make_mesh_results  # noqa: E402

# Every file the fixture script makes, written in the classic format; a
# layout the classic format cannot hold (the unlimited dimension last) is
# left out.
make_mesh_results.netCDF4.Dataset = functools.partial(netCDF4.Dataset, format="NETCDF3_64BIT_OFFSET")


def classic_or_none(write):
    @functools.wraps(write)
    def attempt(path, *args, **kwargs):
        try:
            write(path, *args, **kwargs)
        except RuntimeError:
            os.remove(path)
    return attempt


for name in ("ugrid", "sww", "sloped_bed"):
    setattr(make_mesh_results, name, classic_or_none(getattr(make_mesh_results, name)))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        make_mesh_results.main(scratch)
        for name in sorted(os.listdir(scratch)):
            with open(os.path.join(scratch, name), "rb") as source:
                data = source.read()
            with open(os.path.join(folder, os.path.splitext(name)[0]), "wb") as seed:
                seed.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "corpus", "mesh_netcdf"))

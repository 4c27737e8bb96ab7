#!/usr/bin/env bash
# Overview building, ours against gdaladdo, side by side in one run: an
# 8000 x 8000 Float32 DEM made with GDAL, copied twice; each round removes
# the copies' .ovr and times `gdaladdo -ro -r average` (an external .ovr, as
# ours is; the same factors, 2 to 32, down to 256 cells a side) on one copy
# and the lod path's build (overview_build_bench) on the other, in turns.
#
#   bash bench/overview_build.sh [build folder] [rounds] [side]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-5}
side=${3:-8000}
work=$(mktemp -d /tmp/vemo-ovr-XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DVEMO_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target overview_build_bench >/dev/null

/usr/bin/python3 - "$work/dem.tif" "$side" <<'PY'
import sys
import numpy as np
from osgeo import gdal
path, n = sys.argv[1], int(sys.argv[2])
ds = gdal.GetDriverByName("GTiff").Create(path, n, n, 1, gdal.GDT_Float32, ["TILED=YES"])
ds.SetGeoTransform([500000, 1, 0, 4000000 + n, 0, -1])
band = ds.GetRasterBand(1)
band.SetNoDataValue(-9999)
x = np.arange(n, dtype=np.float32)
for r0 in range(0, n, 500):
    y = np.arange(r0, min(n, r0 + 500), dtype=np.float32)[:, None]
    band.WriteArray((100 + 30 * np.sin(x / 300) * np.cos(y / 411) + np.sin(x / 7 + y / 5)).astype(np.float32), 0, r0)
ds = None
PY
cp "$work/dem.tif" "$work/theirs.tif"
cp "$work/dem.tif" "$work/ours.tif"
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
echo "$side x $side Float32, $(du -m "$work/dem.tif" | cut -f1) MB; seconds per build"
printf "%-6s %10s %10s %8s\n" round gdaladdo ours ratio
for ((i = 1; i <= rounds; i++)); do
  rm -f "$work/theirs.tif.ovr" "$work/ours.tif.ovr"
  sync
  a=$(seconds gdaladdo -q -ro -r average "$work/theirs.tif")
  b=$(seconds "$build/bench/overview_build_bench" "$work/ours.tif")
  printf "%-6s %10.2f %10.2f %8.2f\n" "$i" "$a" "$b" "$(echo "$b / $a" | bc -l)"
done
cmp -s <(gdalinfo "$work/theirs.tif" | grep -i overviews) <(gdalinfo "$work/ours.tif" | grep -i overviews) &&
  echo "the same overview sizes" || echo "overview sizes differ"

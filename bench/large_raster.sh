#!/usr/bin/env bash
# Large inputs: a sparse, tiled Float32 GeoTIFF of 50000 x 50000 cells (2.5e9
# cells, 10 GB as floats; the file itself is under 1 MB) read through
# readGridRaster, then the whole viewer on it. Not part of the tests.
#
#   bash bench/large_raster.sh [build folder] [--near-limit]
#
# --near-limit also runs a 46340 x 46340 raster, just under 2^31 cells: it is
# read in full (about 8.6 GB of memory and a minute).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
near_limit=${2:-}
work=$(mktemp -d /tmp/vemo-large-XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DVEMO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target large_raster_probe vemo-viewer >/dev/null

sides=(50000)
[[ $near_limit == --near-limit ]] && sides+=(46340)
for side in "${sides[@]}"; do
  raster=$work/big$side.tif
  gdal_create -q -of GTiff -co TILED=YES -co SPARSE_OK=TRUE -outsize "$side" "$side" -ot Float32 \
    -a_ullr 500000 $((4000000 + side)) $((500000 + side)) 4000000 -a_nodata -9999 "$raster"
  echo "== $side x $side: readGridRaster ($(du -k "$raster" | cut -f1) kB on disk)"
  /usr/bin/time -v "$build/bench/large_raster_probe" "$raster" 1000 2>"$work/time.txt"
  grep -E "Maximum resident|Elapsed" "$work/time.txt"
  echo "== $side x $side: the viewer, camera over the centre"
  /usr/bin/python3 "$root/bench/large_raster_viewer.py" "$build/vemo-viewer" "$raster" \
    $((500000 + side / 2)) $((4000000 + side / 2))
done

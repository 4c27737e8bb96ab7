#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench/), writes their data once into
# build-bench/data, starts a private Xvfb and prints every figure.
#
#   bash bench/run.sh
#
# Takes about two and a half minutes on two cores, four on the first run, which
# builds and writes the data (about 470 MB); the data stays for the next run. Results of a run are kept in bench/RESULTS.md by hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$build/data
began=$SECONDS

echo "== build (Release) in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMO_TESTS=OFF -DVEMO_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target vemo-viewer grid_geometry_bench raster_load_bench batch_bench series_range_bench series_products_bench png_encode_bench >/dev/null

echo "== data in $data"
/usr/bin/python3 "$root/bench/make_bench_data.py" "$data"
demo=$data/demo
if [[ ! -f $demo/scene.txt ]]; then
  /usr/bin/python3 "$root/scripts/make_demo.py" "$demo" >/dev/null ||
    /usr/bin/python3 "$root/bench/make_bench_data.py" --small "$demo"
fi
big=$data/big_dem.tif

# A private X display; -displayfd writes its number once it accepts clients.
# -noreset: by default the server resets whenever its last client leaves and
# refuses connections meanwhile, which fails a program started right then.
displayfile=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" 2>"$build/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
  [[ -s $displayfile ]] && break
  sleep 0.1
done
[[ -s $displayfile ]] || { echo "Xvfb did not start (see $build/xvfb.log)"; exit 1; }
export DISPLAY=:$(head -n 1 "$displayfile")
echo "display $DISPLAY; machine: $(nproc) cores, load average $(cut -d ' ' -f 1-3 /proc/loadavg) at start"

echo
echo "== grid geometry: computing step vs plain writes"
"$build/bench/grid_geometry_bench"

echo
echo "== raster reader: 8000 x 8000 Float32 GeoTIFF, viewer vs plain GDAL RasterIO"
cat "$big" >/dev/null  # both modes read from the page cache
loads=$build/raster_loads.txt
: >"$loads"
for _ in 1 2 3; do
  for mode in viewer gdal; do
    "$build/bench/raster_load_bench" "$big" $mode | tee -a "$loads"
  done
done
/usr/bin/python3 - "$loads" <<'EOF'
import re, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    m = re.match(r"mode (\w+):.*array ([\d.]+) MB, time ([\d.]+) ms, peak ([\d.]+) MB "
                 r"\(before reading ([\d.]+) MB\)", line)
    if m:
        runs.setdefault(m[1], []).append([float(g) for g in m.groups()[1:]])
med = {k: [statistics.median(r[i] for r in v) for i in range(4)] for k, v in runs.items()}
array = med["viewer"][0]
for k in ("viewer", "gdal"):
    a, t, peak, before = med[k]
    print(f"{k:6}: median time {t:7.0f} ms, peak {peak:6.1f} MB = {peak / a:.2f} x array, "
          f"grown while reading {(peak - before) / a:.2f} x array")
print(f"time viewer / gdal {med['viewer'][1] / med['gdal'][1]:.2f} (goal <= 0.4); "
      f"viewer peak / array {med['viewer'][2] / array:.2f} (goal <= 1.1)")
EOF

echo
echo "== series value range: 50 Float32 files of 1000 x 1000, streamed vs one RasterIO per file vs stored statistics"
"$build/bench/series_range_bench" 50 1000 3

echo
echo "== series products: hydrograph of 1000 small files; envelope of 50 files of 1000 x 1000 vs reading them once"
"$build/bench/series_products_bench" 1000 50 1000 3

echo
echo "== batch shots, 1000 x 1000 terrain + 50 depth files, grids as points (default mode), twice through the folder"
(cd "$data" && "$build/bench/batch_bench" batch_scene.txt points 2)
echo
echo "== batch shots, same scene, grids as lit triangles"
(cd "$data" && "$build/bench/batch_bench" batch_scene.txt triangles 1)
echo
echo "== the same, llvmpipe rasterizing on the calling thread (LP_NUM_THREADS=0): memory without the driver's worker threads"
(cd "$data" && LP_NUM_THREADS=0 "$build/bench/batch_bench" batch_scene.txt triangles 1 stages)
echo
echo "== batch shots, demo scene (600 x 400, 20 depth files), as it starts"
(cd "$demo" && "$build/bench/batch_bench" scene.txt points 1)

echo
echo "== PNG encoding, rendered-looking 4000 x 4000 and 1000 x 1000 images: writePng vs GDAL's PNG driver (ZLEVEL=5)"
"$build/bench/png_encode_bench" "$build" 3

echo
echo "== start-up to first frame, real vemo-viewer"
/usr/bin/python3 "$root/bench/startup_bench.py" "$build/vemo-viewer" scene.txt "$demo" 3
/usr/bin/python3 "$root/bench/startup_bench.py" "$build/vemo-viewer" big_scene.txt "$data" 3

echo
echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg) at the end; total $((SECONDS - began)) s"

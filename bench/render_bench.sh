#!/usr/bin/env bash
# vemo-render against the viewer's n key and against gdaldem, on the batch
# scene of bench/make_bench_data.py (1000 x 1000 terrain, 50 depth files):
# per-file times from whole runs over all files and over one file, so that
# start-up cancels out; video on and off; peak memory after 10 and 200 files.
#
#   bash bench/render_bench.sh <build-dir> <bench-data-dir>
set -euo pipefail
build=${1:?build dir}
data=${2:?bench data dir}
render=$build/vemo-render
scene=$data/batch_scene.txt
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
files=$(ls "$data/batch/depths"/*.tif | wc -l)

# Seconds and peak kB of one whole run, through GNU time.
measure() {
  /usr/bin/time -f "%e %M" -o "$out/time" "$@" >/dev/null 2>&1
  cat "$out/time"
}

per_file() {  # mode, extra args...
  local mode=$1; shift
  read -r all _ < <(measure env -u DISPLAY "$render" "$scene" --out "$out" --quiet --mode "grid=$mode" "$@")
  read -r one _ < <(measure env -u DISPLAY "$render" "$scene" --out "$out" --quiet --mode "grid=$mode" \
    --part "1/$files" "$@")
  echo "$all $one" | awk -v n="$files" '{ printf "%.1f", ($1 - $2) / (n - 1) * 1000 }'
}

echo "vemo-render, $files files of 1000 x 1000, 1000 x 1000 frames (ms per file, start-up removed):"
for mode in 1 5; do
  png=$(per_file $mode)
  video=$(per_file $mode --video "$out/v.mp4")
  echo "  mode $mode: PNG only $png ms, PNG + mp4 $video ms"
done

echo "gdaldem color-relief of one depth file to PNG (whole process):"
printf '0 0 0 255\n3 255 255 255\nnv 0 0 0\n' >"$out/colours.txt"
read -r gd _ < <(measure gdaldem color-relief "$data/batch/depths/depth_000.tif" "$out/colours.txt" \
  "$out/relief.png" -of PNG -co ZLEVEL=5)
echo "  $(awk -v s="$gd" 'BEGIN { printf "%.0f", s * 1000 }') ms"

echo "peak memory of vemo-render (kB): 10 files, then the folder 4 times (200 files):"
mkdir -p "$out/long"
for k in 0 1 2 3; do
  for f in "$data/batch/depths"/*.tif; do ln -sf "$f" "$out/long/r${k}_$(basename "$f")"; done
done
sed "s|^tif_dir .*|tif_dir $out/long 0 80 255 add 0.01|" "$scene" >"$out/long.txt"
read -r _ ten < <(measure env -u DISPLAY "$render" "$out/long.txt" --out "$out" --quiet --part 1/20)
read -r _ all < <(measure env -u DISPLAY "$render" "$out/long.txt" --out "$out" --quiet)
echo "  after 10: $ten, after 200: $all, ratio $(awk -v a="$all" -v b="$ten" 'BEGIN { printf "%.3f", a / b }')"

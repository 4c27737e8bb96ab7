#!/usr/bin/env bash
# The level-of-detail goals, measured side by side in one run, for the viewer
# and vemo-render alike. Not part of the tests.
#
#   bash bench/lod_bench.sh [--side N] [--fly SECONDS] [--keep] [--build DIR]
#
# --side N     the large DEM's side in cells (default 40000: 6.4 GB of heights,
#              about 8.5 GB on disk with overviews). The small DEM has N/10
#              cells of 10 m over the same extent (the same landscape), the
#              mosaic 10 x 10 files of N/10 cells of 1 m.
# --fly S      seconds of scripted flight in the viewer (default 60).
# --keep       keep the data (build-bench/lod-data) for the next run; without
#              it the large files are removed at the end.
# --build DIR  take the programs from an existing build instead of building
#              build-bench (the data still goes to build-bench/lod-data).
#
# Builds vemo-viewer and vemo-render (Release, build-bench/), writes the data
# at most once with nice -n 19, starts a private Xvfb and prints one line per
# figure. The viewer's frame times come from its VEMO_FRAME_LOG hook
# (bench/lod_bench_viewer.py); triangles per frame from the `lod: T tiles,
# N triangles` line of vemo-render --verbose (n/a when the build prints none).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$build/lod-data
side=40000
seconds=60
keep=no
prebuilt=
while (($#)); do
  case $1 in
    --side) side=$2; shift 2 ;;
    --fly) seconds=$2; shift 2 ;;
    --keep) keep=yes; shift ;;
    --build) prebuilt=$(cd "$2" && pwd); shift 2 ;;
    *) echo "usage: lod_bench.sh [--side N] [--fly SECONDS] [--keep] [--build DIR]" >&2; exit 2 ;;
  esac
done
small=$((side / 10))
began=$SECONDS
py=/usr/bin/python3

if [[ -n $prebuilt ]]; then
  echo "== programs from $prebuilt"
else
  echo "== build (Release) in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMO_TESTS=OFF -DVEMO_BENCH=ON >/dev/null
  cmake --build "$build" -j2 --target vemo-viewer vemo-render >/dev/null
fi
render=${prebuilt:-$build}/vemo-render
viewer=${prebuilt:-$build}/vemo-viewer

echo "== data in $data (large side $side)"
mkdir -p "$data/out"
[[ $keep == yes ]] || trap 'rm -rf "$data/big.tif" "$data/mosaic" "$data/small.tif"' EXIT
gen() { nice -n 19 $py "$root/bench/make_lod_dem.py" "$@"; }
[[ -f $data/big.tif ]] || gen dem "$data/big.tif" --size "$side"
[[ -f $data/small.tif ]] || gen dem "$data/small.tif" --size "$small" --cell 10
[[ -f $data/mosaic/mosaic.vrt ]] || gen mosaic "$data/mosaic" --tiles 10 --tile-size "$small"
# Accuracy: a DEM the window mode draws whole, with a depth grid stacked on it.
[[ -f $data/acc.tif ]] || gen dem "$data/acc.tif" --size 1000
[[ -f $data/acc_depths/depth_000.tif ]] || gen depths "$data/acc_depths" --dem "$data/acc.tif" --steps 1 --size 400
echo "disk: $(du -sh "$data" | cut -f1)"

# The views, over the same extent for every DEM: an overview from high above the
# centre, and a close view along the valley at its river, halfway down.
read -r cx cy rx ry < <(cd "$root/bench" && $py -c "
import make_lod_dem as m, numpy as np
e = $side * 1.0
print(m.ULX + e / 2, m.ULY - e / 2, m.ULX + e / 2 - 1500,
      m.ULY - m.Terrain(e).river_line(np.array([e / 2 - 1500]))[0])")
overview="pos $cx $cy 8000
angles 0 -89"
valley="pos $rx $ry 400
angles 90 -12"
scene() {  # name, raster, view, lod error
  printf 'out_dir out\n%s\ngrid %s 200 180 150\nmode 5\nlod %s\n' "$3" "$2" "$4" >"$data/$1.txt"
}
scene big_overview big.tif "$overview" 1
scene big_valley big.tif "$valley" 1
scene small_overview small.tif "$overview" 1
scene small_valley small.tif "$valley" 1
scene mosaic_overview mosaic/mosaic.vrt "$overview" 1

cd "$data"

# vemo-render: whole process to one complete 1000 x 1000 frame.
render_still() {  # scene -> "seconds peak_MB triangles"
  local log=$data/render.log
  /usr/bin/time -f "%e %M" -o "$data/time.txt" "$render" "$1.txt" --still --factor 1 --verbose --out out \
    2>"$log" >/dev/null || echo "vemo-render failed on $1: $(tail -n 2 "$log")" >&2
  local tri
  tri=$(grep -oE "lod: [0-9]+ tiles, [0-9]+ triangles" "$log" | tail -n 1 | awk '{print $4}')
  read -r s kb <"$data/time.txt"
  echo "$s $((kb / 1024)) ${tri:-n/a}"
}
echo
echo "== vemo-render --still --factor 1 (1000 x 1000): seconds to the image, peak MB, triangles"
for s in big_overview mosaic_overview small_overview big_valley small_valley; do
  printf '%-16s %s\n' "$s" "$(render_still $s)"
done

echo
echo "== accuracy: window mode (every cell) against lod 1, same view, 1000 x 1000"
printf 'out_dir out\npos 500500 5399900 450\nangles 180 -40\ntilesize 2000\ngrid acc.tif 200 180 150\nmode 5\ngrid acc_depths/depth_000.tif 0 80 255 add 0.01\nmode 5\n' >acc.txt
rm -f out/*.png
"$render" acc.txt --still --factor 1 --out out --quiet && mv out/screenshot_0.png acc_full.png
"$render" acc.txt --still --factor 1 --out out --quiet --lod 1 && mv out/screenshot_0.png acc_lod.png
$py "$root/bench/lod_image_diff.py" acc_full.png acc_lod.png

echo
echo "== viewer: launch to first screenshot (key m at once), start view frame time, flying $seconds s"
for s in big_overview mosaic_overview small_overview; do
  echo "-- $s"
  $py "$root/bench/lod_bench_viewer.py" "$viewer" "$data" "$s.txt"
done
for s in big_valley small_valley; do
  echo "-- $s, flying"
  $py "$root/bench/lod_bench_viewer.py" "$viewer" "$data" "$s.txt" --fly "$seconds"
done
echo
echo "machine: $(nproc) cores, $(free -g | awk '/Mem:/ {print $2}') GB, load average $(cut -d ' ' -f 1-3 /proc/loadavg); total $((SECONDS - began)) s"

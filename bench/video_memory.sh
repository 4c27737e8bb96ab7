#!/usr/bin/env bash
# Peak memory of vemo-render writing a video, against the video's length:
# 30 and 300 frames of 2000 x 2000 (lit triangles of a 200 x 200 terrain with
# a pond drifting over it; the 300 files of the series are links to 4 depth
# rasters, the frame size is what drives memory). This build against the
# commit before the encoder's bound (c8d3cbe), built beside it. Also: the mp4's
# size and PSNR against the frames' PNGs (the content did not change in a way
# one would see), and whether two runs give the same bytes.
#
#   bash bench/video_memory.sh [build-dir] [old-build-dir]
#
# Without old-build-dir, c8d3cbe is exported and built in a temporary folder
# (a minute with ccache). SIZE=4000x4000 and FRAMES="30" change the frame
# size and the lengths. Every run is niced and runs alone; about 8 minutes on
# 2 cores at 2000 x 2000.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
old_build=${2:-}
size=${SIZE:-2000x2000}
frames=${FRAMES:-"30 300"}
work=$(mktemp -d /tmp/vemo-video-XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" -j2 --target vemo-render >/dev/null
if [[ -z $old_build ]]; then
  echo "== building c8d3cbe beside, in $work/old"
  mkdir "$work/old"
  git -C "$root" archive c8d3cbe | tar -x -C "$work/old"
  cmake -S "$work/old" -B "$work/old/build" -DVEMO_BENCH=OFF -DVEMO_TESTS=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  nice -n 10 cmake --build "$work/old/build" -j2 --target vemo-render >/dev/null
  old_build=$work/old/build
fi

# The scene: terrain, a depth series stacked on it. The longest run's files
# are links; a shorter run is its first part (--part 1/K).
longest=0
for n in $frames; do ((n > longest)) && longest=$n; done
for n in $frames; do ((longest % n == 0)) || { echo "every length must divide $longest"; exit 1; }; done
/usr/bin/python3 - "$work" "$longest" <<'EOF'
import os, sys
import numpy as np
from osgeo import gdal

gdal.UseExceptions()
folder, count, n = sys.argv[1], int(sys.argv[2]), 200
os.makedirs(f"{folder}/depths")
os.makedirs(f"{folder}/series")

def write(path, values):
    ds = gdal.GetDriverByName("GTiff").Create(path, n, n, 1, gdal.GDT_Float32)
    ds.SetGeoTransform((0.0, 1.0, 0.0, float(n), 0.0, -1.0))
    ds.GetRasterBand(1).SetNoDataValue(-9999.0)
    ds.GetRasterBand(1).WriteArray(values.astype(np.float32))

x, y = np.meshgrid(np.arange(n) + 0.5, n - np.arange(n) - 0.5)
write(f"{folder}/dem.tif", 10.0 + 5.0 * np.sin(x / 20.0) * np.cos(y / 15.0))
for t in range(4):
    r2 = ((x - 60.0 - 25.0 * t) ** 2 + (y - 100.0) ** 2) / 60.0**2
    write(f"{folder}/depths/depth_{t}.tif", np.where(r2 < 1.0, 0.05 + 3.0 * (1.0 - r2), 0.0))
for i in range(count):
    os.symlink(f"{folder}/depths/depth_{i % 4}.tif", f"{folder}/series/d_{i:04d}.tif")
with open(f"{folder}/scene.txt", "w") as f:
    f.write(f"pos 100 -80 160\nangles 0 -45\ngrid {folder}/dem.tif 200 180 150\n"
            f"tif_dir {folder}/series 0 80 255 add 0.01\n")
EOF

# Prints "seconds CPU-seconds peak-kB" of one run into $out, whose images
# and video stay there until the next run.
out=$work/out
run() {  # binary, frames, video suffix or "none"
  local render=$1/vemo-render n=$2 suffix=$3
  rm -rf "$out" && mkdir "$out"
  local video=()
  [[ $suffix != none ]] && video=(--video "$out/v.$suffix")
  nice -n 10 /usr/bin/time -f "%e %U %S %M" -o "$work/time" env -u DISPLAY "$render" "$work/scene.txt" \
    --out "$out" --size "$size" --mode grid=5 --quiet --part "1/$((longest / n))" "${video[@]}" >/dev/null
  awk '{ print $1, $2 + $3, $4 }' "$work/time"
}

psnr() {  # of $out/v.mp4 against the PNGs, RGB, mean over the frames
  ffmpeg -nostdin -hide_banner -i "$out/v.mp4" -framerate 10 -pattern_type glob -i "$out/shot_*.png" \
    -lavfi "[0:v]format=gbrp[a];[1:v]format=gbrp[b];[a][b]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([0-9.]*\).*/\1/p'
}

echo "machine: $(nproc) cores, load average $(cut -d ' ' -f 1-3 /proc/loadavg) at start; frames $size"
printf '%-6s %-5s %7s %10s %9s %9s %s\n' build video frames "peak MB" seconds "CPU s" "peak / first length"
for which in old new; do
  binary=$build
  [[ $which == old ]] && binary=$old_build
  for suffix in none mp4 mkv; do
    [[ $which == old && $suffix != mp4 ]] && continue  # only the H.264 path changed
    first=
    for n in $frames; do
      read -r seconds cpu kb < <(run "$binary" "$n" "$suffix")
      [[ -z $first ]] && first=$kb
      printf '%-6s %-5s %7d %10.1f %9.1f %9.1f %.3f\n' "$which" "$suffix" "$n" "$(echo "$kb / 1024" | bc -l)" \
        "$seconds" "$cpu" "$(echo "$kb / $first" | bc -l)"
      if [[ $suffix == mp4 && $n == "${frames%% *}" ]]; then
        bytes=$(stat -c %s "$out/v.mp4")
        echo "       mp4 of $n frames: $bytes bytes, PSNR against the PNGs $(psnr) dB"
        if [[ $which == new ]]; then
          cp "$out/v.mp4" "$work/first.mp4"
          run "$binary" "$n" mp4 >/dev/null
          cmp -s "$work/first.mp4" "$out/v.mp4" && same=yes || same=no
          echo "       a second run gives the same bytes: $same"
        fi
      fi
    done
  done
done
echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg) at the end"

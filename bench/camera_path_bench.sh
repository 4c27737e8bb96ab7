#!/usr/bin/env bash
# A camera-path video against the same frames from a fixed view: a 31-step
# series of 600 x 400 depth files over the terrain, 10 frames per step (310
# frames, H.264). Three runs, each three times in turn: the scene's fixed
# view; a path whose keyframes all hold that view (what following a path
# costs: the same pixels); a path crossing the domain with five keyframes
# (other views, whose drawing costs differ by what they see), against a fixed
# view from its middle keyframe. The fixed view stands on the lattice the
# path's geometry window snaps to, so both draw the same window. Wall seconds and CPU seconds (user + system,
# steadier on a shared machine), medians.
#
#   bash bench/camera_path_bench.sh <build-dir>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
render=$(realpath "${1:?build dir}")/vemo-render
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/depths" "$data/out"
/usr/bin/python3 -c "import sys; sys.path.insert(0, '$root/bench'); import make_bench_data as m; m.write_batch('$data', 600, 400, 31)"
cat >"$data/scene.txt" <<SCENE
out_dir out
pos 500000 4100500 900
angles 90 -30
grid dem.tif 200 180 150
grid depths/depth_010.tif 0 80 255 add
tif_dir depths 0 80 255 add 0.05
mode 5
SCENE
cat >"$data/path.txt" <<PATH
# step x y z heading pitch
1  499800 4100100 900 60 -30
8  500200 4100000 800 20 -35
16 500700 4100300 700 340 -40
24 501100 4100500 750 300 -35
31 501400 4100900 850 250 -30
PATH
printf '1 500000 4100500 900 90 -30\n31 500000 4100500 900 90 -30\n' >"$data/still.txt"
sed 's/^pos .*/pos 500700 4100300 700/; s/^angles .*/angles 340 -40/' "$data/scene.txt" >"$data/middle.txt"

# "wall cpu" seconds of one run.
seconds() {
  local scene=$1; shift
  /usr/bin/time -f "%e %U %S" -o "$data/time" env -u DISPLAY "$render" "$scene" --quiet --frames-per-step 10 \
    --video out/run.mp4 --size 640x480 "$@" >/dev/null 2>&1
  awk '{ printf "%.2f %.2f", $1, $2 + $3 }' "$data/time"
}

cd "$data"
declare -A wall cpu
for _ in 1 2 3; do
  for run in fixed still middle path; do
    case $run in
      fixed) t=$(seconds scene.txt) ;;
      still) t=$(seconds scene.txt --camera-path still.txt) ;;
      middle) t=$(seconds middle.txt) ;;
      path) t=$(seconds scene.txt --camera-path path.txt) ;;
    esac
    wall[$run]+="${t% *} " cpu[$run]+="${t#* } "
  done
done
median() { printf '%s\n' $1 | sort -g | sed -n 2p; }
echo "310 frames of 640 x 480 with H.264, 31 steps of 600 x 400 cells (seconds, median of 3: wall / cpu):"
for run in fixed still middle path; do
  echo "  $run: $(median "${wall[$run]}") / $(median "${cpu[$run]}")   (wall ${wall[$run]})"
done
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN { printf "%.3f", a / b }'; }
echo "  standing path / fixed view: wall $(ratio "${wall[still]}" "${wall[fixed]}"), cpu $(ratio "${cpu[still]}" "${cpu[fixed]}")"
echo "  moving path / fixed view from its middle keyframe: wall $(ratio "${wall[path]}" "${wall[middle]}"), cpu $(ratio "${cpu[path]}" "${cpu[middle]}")"

#!/usr/bin/env bash
# Builds the viewer and vemo-render, writes the demo scene and the large
# terrain (once), renders the flood series without a display (PNG frames and
# an mp4 in demo/data/frames, the velocity arrows of each step on its water)
# and a still of the large terrain
# (demo/data/out), and shows the scene.
#
#   scripts/demo.sh            open the demo in a window
#   scripts/demo.sh --batch    headless only: also the viewer's own batch shots
#
# With a display the window stays open for the user (Esc quits). Without one,
# or with CI=true, the viewer runs under xvfb-run, writes one screenshot (key m)
# into demo/data/out and quits.
# VEMO_BUILD_DIR and VEMO_DEMO_DIR override build/ and demo/data; delete the
# data folder to regenerate it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMO_BUILD_DIR:-$root/build}
data=${VEMO_DEMO_DIR:-$root/demo/data}
viewer=$build/vemo-viewer

# Runs inside xvfb-run: drives the viewer with xdotool and waits for it to end.
if [[ ${1:-} == --drive ]]; then
  batch=${2:-}
  "$viewer" scene.txt &
  pid=$!
  wid=""
  for _ in $(seq 600); do  # at most a minute
    wid=$(xdotool search --onlyvisible --name . 2>/dev/null | head -n 1 || true)
    [[ -n $wid ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z $wid ]]; then
    echo "demo: no viewer window appeared" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    exit 1
  fi
  xdotool mousemove --sync 500 500
  xdotool windowfocus --sync "$wid"
  # Keys queue up and are handled in order once start-up is done (the scene
  # starts terrain and water as lit triangles): m writes the screenshot, n the
  # batch shots.
  keys=(m)
  [[ $batch == --batch ]] && keys+=(n)
  xdotool key --delay 100 "${keys[@]}" Escape
  for _ in $(seq 3000); do  # at most five minutes for the images
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "demo: viewer did not quit, stopping it" >&2
    kill "$pid" 2>/dev/null || true
  fi
  wait "$pid" || true
  exit 0
fi

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target vemo-viewer vemo-render

# A scene written before the arrows followed the steps (one vector_field of
# step 10 over every step) is written again.
if [[ -f $data/scene.txt ]] && grep -q '^vector_field_series ' "$data/scene.txt"; then
  echo "demo data present in $data"
else
  /usr/bin/python3 "$root/scripts/make_demo.py" "$data"
fi
# The large terrain: 2.2 GB, about 15 s to write, kept for the next run.
if [[ ! -f $data/large_scene.txt || ! -f $data/large/dem.tif ]]; then
  /usr/bin/python3 "$root/scripts/make_demo.py" --large "$data"
fi
mkdir -p "$data/out" "$data/frames"
cd "$data"

# The flood series as lit triangles, headless: no X server needed.
env -u DISPLAY "$build/vemo-render" scene.txt --out frames --mode grid=5 --label name \
  --video frames/flood.mp4
echo "demo: vemo-render wrote $(ls frames/shot_*.png | wc -l) frames and frames/flood.mp4"
env -u DISPLAY "$build/vemo-render" large_scene.txt --still --factor 1 --out out --quiet
echo "demo: vemo-render drew the large terrain into $data/out (open it: cd $data && $viewer large_scene.txt)"

if [[ -z ${DISPLAY:-} || ${CI:-} == true ]]; then
  before=$(ls out | wc -l)
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/demo.sh" --drive "${1:-}"
  echo "demo: $(($(ls out | wc -l) - before)) new image(s) in $data/out:"
  ls -t out | head -n 25 || true
else
  cat <<'EOF'
demo: arrows fly, q/a up/down, +/- step, right mouse drag turns the view;
      i next layer, o its display mode, l legend, e/E exaggeration,
      m screenshot, n flood series into out/, Esc quits.
EOF
  exec "$viewer" scene.txt
fi

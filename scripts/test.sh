#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and end-to-end tests, then the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"

bash "$root/scripts/build.sh" "$root/build" -DVEMO_BENCH=OFF
(cd "$root/build" && ctest --output-on-failure -j2 --timeout 600)

# Unoptimised: compiles faster, and the sanitizers see every access.
bash "$root/scripts/build.sh" "$root/build-sanitize" -DVEMO_SANITIZE=ON -DVEMO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-sanitize" &&
  # Mesa keeps worker threads (the rasteriser's, the shader cache's writer)
  # running until the process ends; LeakSanitizer's final scan, which stops
  # every thread, then crashes now and then after all tests have passed.
  # Rasterising on the calling thread without a disk cache draws the same
  # pixels and leaves no such thread. The scan's tracer still crashed reading
  # a thread's registers after a GL test had passed ("Tracer caught signal
  # 11"): it scans stacks and thread-local storage but not registers, and a
  # test whose scan crashes all the same runs again, up to three runs in all
  # (a real leak or error fails every run; under -j2 on a busy machine the
  # crash came twice in a row for one GL test that passes alone every time).
  MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=use_registers=0 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2 -L unit --timeout 600 --repeat until-pass:3)

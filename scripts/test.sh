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
  # running until the process ends; rasterising on the calling thread without
  # a disk cache draws the same pixels and leaves no such thread for
  # LeakSanitizer's final scan to stop.
  # The sanitizer runtime's record of dynamic thread-local storage guesses a
  # block's bounds from a header that current glibc no longer writes; a block
  # that happens to start 16 bytes past a page boundary gets bounds read from
  # unrelated memory, and the leak scan's tracer then crashes on them
  # ("Tracer caught signal 11") after every test has passed. Without that
  # record the blocks are still scanned: glibc allocates them on the heap and
  # reaches them from each thread's descriptor, which the scan covers.
  MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2 -L unit --timeout 600)

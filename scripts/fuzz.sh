#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a given time.
#
#   bash scripts/fuzz.sh [seconds per target] [target...]   (default 600 s, every target)
#
# VEMO_FUZZ_RUNS=N stops each target after N inputs (the time still caps it);
# VEMO_FUZZ_OPTIONS adds libFuzzer options (e.g. "-fork=1 -ignore_crashes=1"
# to go on past a crash inside a library, each artifact kept).
#
# New inputs go to build-fuzz/corpus/<target> (seeded from
# tests/fuzz/corpus/<target>, which stays as it is); crashes, leaks, timeouts
# and out-of-memory inputs go to build-fuzz/artifacts/<target>/. Copy a
# reproducer worth keeping to tests/fuzz/crashes/<target>/: the normal tests
# replay it. A summary line per target is printed at the end and appended to
# build-fuzz/fuzz-results.txt. Exits 1 when any target left an artifact.
# Needs clang and libclang-rt-14-dev (not installed by scripts/setup.sh: CI
# only replays the corpus).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(scene mesh grid style label camera_path time_file mesh_2dm mesh_netcdf)
build=${VEMO_FUZZ_BUILD:-$root/build-fuzz}

command -v clang++ >/dev/null || { echo "clang++ is missing (apt-get install clang libclang-rt-14-dev)"; exit 2; }
CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

failed=0
summary=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1
           -print_final_stats=1 -artifact_prefix="$artifacts/")
  [[ -n ${VEMO_FUZZ_RUNS:-} ]] && options+=(-runs="$VEMO_FUZZ_RUNS")
  read -r -a extra <<<"${VEMO_FUZZ_OPTIONS:-}"
  options+=("${extra[@]}")
  [[ -f $root/tests/fuzz/$target.dict ]] && options+=(-dict="$root/tests/fuzz/$target.dict")
  sanitizer_options=${ASAN_OPTIONS:-}
  case $target in
    # Templates are short; long inputs only slow the run.
    label) options+=(-max_len=512) ;;
    # The netCDF library allocates what a header declares before it reads
    # it (gigabytes for a damaged attribute): the allocator, not a fuzzing
    # limit, answers that with NULL, and the library says so. Above 512 MB
    # at once, since AddressSanitizer marks every byte of a block it gives.
    mesh_netcdf)
      options+=(-max_len=4096 -malloc_limit_mb=1000000)
      sanitizer_options=allocator_may_return_null=1:max_allocation_size_mb=512${sanitizer_options:+:$sanitizer_options} ;;
  esac
  log=$build/fuzz-$target.log
  echo "fuzzing $target for $seconds s (log: $log)"
  status=0
  started=$SECONDS
  # The targets write their files below TMPDIR: memory-backed, and removed here
  # even when libFuzzer leaves without running exit handlers.
  scratch=$(mktemp -d "$( [[ -w /dev/shm ]] && echo /dev/shm || echo /tmp)/vemo-fuzz-run-XXXXXX")
  ASAN_OPTIONS=$sanitizer_options TMPDIR=$scratch "$build/fuzz_$target" "${options[@]}" "$corpus" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1 ||
    status=$?
  rm -rf "$scratch"
  elapsed=$((SECONDS - started))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  found=$(find "$artifacts" -type f | wc -l)
  line="$target: ${runs:-?} runs in $elapsed s, ${speed:-?} exec/s, corpus $(find "$corpus" -type f | wc -l) inputs, $found artifacts, exit $status"
  summary+=("$line")
  echo "$(date -u +%Y-%m-%dT%H:%MZ) $line" >>"$build/fuzz-results.txt"
  if ((status != 0 || found > 0)); then
    failed=1
    grep -E "^(==[0-9]+==ERROR|SUMMARY|fuzz check failed|.*runtime error)" "$log" | head -5 || true
  fi
done
printf '%s\n' "${summary[@]}"
exit $failed

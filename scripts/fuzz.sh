#!/usr/bin/env bash
# Runs the fuzz targets of build/fuzz, one after the other.
#   scripts/fuzz.sh [-t SECONDS] [-r RUNS] [-j PARALLEL] [-d DIR] [TARGET...]
#   -t  seconds per target (default 60)
#   -r  stop a target after this many inputs too (default: no limit)
#   -j  targets run at the same time (default 1)
#   -d  the work folder (default build/fuzz/work)
# Each target's seeds are written afresh into DIR/seeds/<target> by the
# target itself; what it finds grows DIR/corpus/<target> (kept between
# runs); its log is DIR/logs/<target>.log.  A fault leaves its input in
# DIR/faults/ and fails the run.  One summary line per target: inputs run, inputs per second,
# edges covered.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
seconds=60 runs=0 parallel=1 work="$build/work"
while getopts "t:r:j:d:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    j) parallel=$OPTARG ;;
    d) work=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && mapfile -t targets < "$build/fuzz-targets.txt"

one() {
  local target=$1 bin="$build/tests/fuzz/$1"
  local seeds="$work/seeds/$target" corpus="$work/corpus/$target" log="$work/logs/$target.log"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$work/faults" "$work/logs"
  if ! FUZZ_WRITE_SEEDS="$seeds" "$bin" >/dev/null 2>"$log"; then
    echo "$target: the seed builder failed (log $log)"
    return 1
  fi
  local args=(-max_total_time="$seconds" -detect_leaks=0 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
              -artifact_prefix="$work/faults/$target-")
  [ "$runs" -gt 0 ] && args+=(-runs="$runs")
  local dict="$root/tests/fuzz/dict/${target#fuzz_}.dict"
  [ -f "$dict" ] && args+=(-dict="$dict")
  "$bin" "${args[@]}" "$corpus" "$seeds" >>"$log" 2>&1
  local rc=$?
  local done_runs cov
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -oE "cov: [0-9]+" "$log" | tail -1 | cut -d' ' -f2)
  local rate
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ $rc -ne 0 ]; then
    echo "$target: FAULT after ${done_runs:-?} inputs (log $log, input in $work/faults/)"
    return 1
  fi
  echo "$target: ${done_runs:-0} inputs, ${rate:-0}/s, ${cov:-0} edges"
}

failed=0
running=0
for target in "${targets[@]}"; do
  one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed

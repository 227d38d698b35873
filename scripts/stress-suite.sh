#!/usr/bin/env bash
# Runs the main test suite and the uitest stage several times while the machine is kept busy, and
# prints each run's result: a test that depends on the machine's speed shows up here as a run
# that fails while the runs beside it pass. The tests must already be built.
#
#   STRESS_RUNS     how many runs (5)
#   STRESS_LOAD     what keeps the machine busy: stress-ng (one CPU worker per core and a memory
#                   worker, the default), build (a parallel build of the tree from scratch, over and
#                   over, without ccache, in build/stress-load) or none
#   STRESS_WORKERS  workers or build jobs of the load (the number of cores)
#   STRESS_BUILD    the build folder whose tests run (build/main)
#   STRESS_JOBS     ctest's parallel tests (6)
#   STRESS_TESTS    a ctest -R pattern that picks the suite's tests (all)
#   STRESS_UITEST   keywords for the uitest stage ("" for its whole table, "-" for none)
#   STRESS_OUT      where each run's logs stay (build/stress)
#   RAVU_TEST_TIME_FACTOR  passed on to the tests unchanged (unset: the limits as they are)
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
runs=${STRESS_RUNS:-5}
load=${STRESS_LOAD:-stress-ng}
workers=${STRESS_WORKERS:-$(nproc)}
build=${STRESS_BUILD:-build/main}
jobs=${STRESS_JOBS:-6}
pattern=${STRESS_TESTS:-}
keywords=${STRESS_UITEST:-}
out=${STRESS_OUT:-$here/build/stress}
case $build in /*) ;; *) build=$here/$build ;; esac

[ -x "$build/shell/ravu" ] || { echo "stress: no built program in $build (make build first)" >&2; exit 2; }
mkdir -p "$out"

loadPid=""
# The load runs in a process group of its own, so that stopping it stops everything it started.
startLoad() {
  case $load in
    stress-ng)
      command -v stress-ng > /dev/null || { echo "stress: stress-ng is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
      setsid stress-ng --cpu "$workers" --vm 1 --vm-bytes 512M --quiet > "$out/load.log" 2>&1 &
      loadPid=$! ;;
    build)
      # A build that never finishes: each round starts over in a folder of its own, ccache off.
      setsid bash -c 'while :; do
          rm -rf "$0/build/stress-load"
          CCACHE_DISABLE=1 cmake -S "$0" -B "$0/build/stress-load" -G Ninja > /dev/null || exit 1
          CCACHE_DISABLE=1 cmake --build "$0/build/stress-load" -j "$1" > /dev/null
        done' "$here" "$workers" > "$out/load.log" 2>&1 &
      loadPid=$! ;;
    none) ;;
    *) echo "stress: unknown STRESS_LOAD '$load'" >&2; exit 2 ;;
  esac
}
stopLoad() {
  [ -n "$loadPid" ] || return 0
  kill -TERM -- "-$loadPid" 2>/dev/null
  wait "$loadPid" 2>/dev/null
  loadPid=""
}
isolated() {
  if [ "$(id -u)" -eq 0 ] && command -v unshare > /dev/null; then
    unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
  else
    "$@"
  fi
}
trap stopLoad EXIT
trap 'exit 130' INT TERM

startLoad
echo "stress: $runs runs of $build under load '$load' ($workers workers); $(uptime | sed 's/.*load average/load average/')"
bad=0
for run in $(seq "$runs"); do
  dir=$out/run-$run
  rm -rf "$dir"; mkdir -p "$dir"
  before=$(cut -d' ' -f1 /proc/loadavg)
  started=$(date +%s)
  # As root the suite runs in a network of its own, as the uitest stage's lanes do: the single
  # instance name of another program on this machine then never meets the tests' programs.
  ( cd "$build" && isolated env DISPLAY=:65000 ctest ${pattern:+-R "$pattern"} -j "$jobs" --timeout 900 --output-on-failure ) > "$dir/ctest.log" 2>&1
  suiteCode=$?
  suite=$(grep -E '^[0-9]+% tests passed' "$dir/ctest.log" | tail -n1)
  failedTests=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(Failed\|Timeout\|SEGFAULT\|Subprocess aborted\|Exception\|Not Run\).*/\1/p' "$dir/ctest.log" | tr '\n' ' ')
  uitest="skipped"; uitestCode=0
  if [ "$keywords" != "-" ]; then
    # shellcheck disable=SC2086
    UITEST_PROGRAM=$build/shell/ravu UITEST_OUT=$dir/uitest bash "$here/scripts/uitest.sh" $keywords > "$dir/uitest.log" 2>&1
    uitestCode=$?
    uitest=$(grep -E '^uitest: ' "$dir/uitest.log" | tail -n1)
    uitest="${uitest:-no summary line}$(grep -E '^  .* ok / [0-9]+ bad: ' "$dir/uitest.log" | sed 's/^  /; /; s/ (\/.*//' | tr -d '\n')"
  fi
  after=$(cut -d' ' -f1 /proc/loadavg)
  verdict=ok
  [ "$suiteCode" -eq 0 ] && [ "$uitestCode" -eq 0 ] || { verdict=FAILED; bad=$((bad + 1)); }
  printf 'run %d/%d: %s in %d s, load %s→%s · suite: %s%s · %s\n' "$run" "$runs" "$verdict" $(( $(date +%s) - started )) \
    "$before" "$after" "${suite:-no summary line}" "${failedTests:+ (failed: $failedTests)}" "$uitest"
done
echo "stress: $((runs - bad)) of $runs runs passed (logs in $out)"
[ "$bad" -eq 0 ]

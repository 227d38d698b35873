#!/usr/bin/env bash
# The uitest stage: runs the program's built-in UI self-test once per keyword of
# scripts/uitest-keywords (or the keywords given), each on a private Xvfb with openbox, in a fresh
# run folder, against the fake service and the test jam server, and sums the verdicts. The
# self-test moves the real pointer and sends real keys: it only ever runs on its own Xvfb.
#
#   UITEST_PROGRAM  the program (build/main/shell/ravu)
#   UITEST_OUT      where each keyword's logs stay (build/uitest)
#   UITEST_BUDGET   seconds for the whole stage (2400); keywords left then count as broken
#   UITEST_TIMEOUT  seconds a keyword may take (300)
#   RAVU_TEST_TIME_FACTOR  how many times longer every limit here and in the self-test may be
#                   on a slow or loaded machine (1); it scales the budget and the keyword's time
#   UITEST_LANES    keywords run at once as root, each in its own network namespace (4)
#   UITEST_ASAN_PROGRAM  the AddressSanitizer build's program (build/asan/shell/ravu), which runs
#                   the keywords of UITEST_ASAN_KEYWORDS (moderation) a second time when they are
#                   in the stage; a sanitizer report there counts as broken
#   UITEST_TSAN_PROGRAM  the ThreadSanitizer build's program (build/tsan/shell/ravu), which runs
#                   the keywords of UITEST_TSAN_KEYWORDS (rooms chat vst; empty for none) a second time the same
#                   way, each with TSAN_SLOWDOWN (6) times the time
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
program=${UITEST_PROGRAM:-$here/build/main/shell/ravu}
out=${UITEST_OUT:-$here/build/uitest}
factor=${RAVU_TEST_TIME_FACTOR:-1}
scaled() { awk -v s="$1" -v f="$2" 'BEGIN { if (f + 0 < 1) f = 1; printf "%d", s * f }'; }
budget=$(scaled "${UITEST_BUDGET:-2400}" "$factor")
perKeyword=$(scaled "${UITEST_TIMEOUT:-300}" "$factor")
lanes=${UITEST_LANES:-4}
table=${UITEST_KEYWORDS:-$here/scripts/uitest-keywords}
asanProgram=${UITEST_ASAN_PROGRAM:-$here/build/asan/shell/ravu}
asanKeywords=${UITEST_ASAN_KEYWORDS-moderation}
tsanProgram=${UITEST_TSAN_PROGRAM:-$here/build/tsan/shell/ravu}
tsanKeywords=${UITEST_TSAN_KEYWORDS-rooms chat vst}
tsanSlowdown=${TSAN_SLOWDOWN:-6}
started=$(date +%s)

# One keyword's row: keyword, expectation, extras.
# Keywords given by name take their table row (with its extras) when it has one.
rows=()
tableRows=()
while IFS= read -r line; do
  line=${line%%#*}
  [ -n "${line// /}" ] && tableRows+=("$line")
done < "$table"
if [ $# -gt 0 ]; then
  for k in "$@"; do
    row="$k normal"
    for r in ${tableRows[@]+"${tableRows[@]}"}; do
      [ "${r%% *}" = "$k" ] && row=$r
    done
    rows+=("$row")
  done
else
  rows=(${tableRows[@]+"${tableRows[@]}"})
fi

# A keyword's second run on a sanitizer build's program is the row "<keyword>@asan" or "@tsan".
sanitizerSkipped=()
addSanitizerRows() { # variant program keywords...
  local variant=$1 exe=$2 k r; shift 2
  for k in "$@"; do
    for r in ${rows[@]+"${rows[@]}"}; do
      [ "${r%% *}" = "$k" ] || continue
      if [ -x "$exe" ]; then rows+=("$k@$variant ${r#* }"); else sanitizerSkipped+=("$k@$variant $exe"); fi
    done
  done
}
# shellcheck disable=SC2086
addSanitizerRows asan "$asanProgram" $asanKeywords
# shellcheck disable=SC2086
addSanitizerRows tsan "$tsanProgram" $tsanKeywords

# Starts Xvfb and openbox for one keyword; sets display, xvfb, wm.
startLane() {
  local dir=$1 attempt lock
  # Servers of lanes starting together can pick the same free display: the one that loses ends
  # without naming one, or names one its window manager cannot open. Lanes therefore bring their
  # servers up one at a time, and a lane whose servers still fail is started again. A loaded
  # machine can take a while to bring one up.
  exec {lock}> "$out/.lanes.lock"
  flock "$lock"
  for attempt in 1 2 3; do
    if startServers "$dir"; then
      flock -u "$lock"; exec {lock}>&-
      return 0
    fi
    stopPid "$wm"; wm=""
    stopPid "$xvfb"; xvfb=""
  done
  flock -u "$lock"; exec {lock}>&-
  return 1
}

startServers() {
  local dir=$1
  : > "$dir/display"
  exec 3> "$dir/display"
  # Without -noreset the server starts over each time its last client leaves, and turns away a
  # client that arrives meanwhile: a window manager slower than the first query would be refused.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >> "$dir/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq "$(scaled 300 "$factor")"); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -s "$dir/display" ] || return 1
  display=:$(head -n1 "$dir/display")
  DISPLAY=$display openbox --sm-disable >> "$dir/openbox.log" 2>&1 &
  wm=$!
  # A query that meets no answer never holds the lane: each gets two seconds, the whole wait
  # thirty (times the time factor), and then the lane starts its servers again.
  local until=$((SECONDS + $(scaled 30 "$factor")))
  while [ "$SECONDS" -lt "$until" ]; do
    DISPLAY=$display timeout 2 xprop -root 2>/dev/null | grep -q _NET_SUPPORTING_WM_CHECK && return 0
    kill -0 "$wm" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Starts the keyword's own dummy JACK server, made the program's default server, and waits until
# it takes clients; sets jack and adds JACK_DEFAULT_SERVER to env. The name carries the lane's
# process and the run folder's unique part, so lanes side by side never share a server. While it
# runs the lane holds the lock the test programs' JACK servers take: servers that start and stop
# side by side disturb each other's clients through the user's shared JACK memory registry.
startJack() {
  local dir=$1 run=$2 name
  name=ravu-uitest-$BASHPID-${run##*.}
  exec 5> "/tmp/ravu-test-jackd-$(id -u).lock"
  flock -w "$(scaled 600 "$factor")" 5 || { echo "the JACK lock stayed taken" >> "$dir/jackd.log"; return 1; }
  echo "server $name" >> "$dir/jackd.log"
  jackd -n "$name" -d dummy -r 48000 -p 256 >> "$dir/jackd.log" 2>&1 5>&- &
  jack=$!
  env+=("JACK_DEFAULT_SERVER=$name")
  for _ in $(seq "$(scaled 300 "$factor")"); do
    timeout 2 jack_wait -s "$name" -c 2>> "$dir/jackd.log" 5>&- | grep -qx running && return 0
    kill -0 "$jack" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

stopPid() { [ -n "${1:-}" ] && kill "$1" 2>/dev/null; [ -n "${1:-}" ] && wait "$1" 2>/dev/null; return 0; }

# Runs one keyword; writes "p f broken-reason" into its verdict file.
runKeyword() {
  local kw=$1 expectation=$2; shift 2
  local log=$out/$kw run test exe=$program limit=$perKeyword runFactor=$factor sanitizer=()
  test=${kw%@*}
  case $kw in
    *@asan) exe=$asanProgram ;;
    *@tsan) exe=$tsanProgram
      limit=$(scaled "$perKeyword" "$tsanSlowdown"); runFactor=$(awk -v a="$factor" -v b="$tsanSlowdown" 'BEGIN { print a * b }')
      sanitizer=("TSAN_OPTIONS=suppressions=$here/tests/tsan.supp ${TSAN_OPTIONS:-}") ;;
  esac
  rm -rf "$log"; mkdir -p "$log"
  run=$(mktemp -d "${TMPDIR:-/tmp}/ravu-uitest-$kw.XXXXXX")
  mkdir -p "$run/home" "$run/config" "$run/cache" "$run/runtime" "$run/tmp" "$run/caps" "$run/modallines"
  chmod 700 "$run/runtime"
  local xvfb="" wm="" jam="" jack="" app="" display="" env=() opts=() stubs=() wantsJack=""
  for x in "$@"; do case $x in jack) wantsJack=1 ;; stub=*) stubs+=("${x#stub=}") ;; --*) opts+=("$x") ;; *=*) env+=("$x") ;; esac; done
  # A stubbed command comes first on PATH; a call to it is recorded and fails the keyword.
  local s path=$PATH
  for s in ${stubs[@]+"${stubs[@]}"}; do
    mkdir -p "$run/stubs"
    printf '#!/bin/sh\necho "%s $*" >> "%s"\nexit 1\n' "$s" "$log/stub-calls" > "$run/stubs/$s"
    chmod +x "$run/stubs/$s"
    path=$run/stubs:$PATH
  done
  verdict() { echo "$1 $2 $3" > "$log/verdict"; }
  if ! startLane "$log"; then
    stopPid "$wm"; stopPid "$xvfb"; verdict 0 0 "no display"; return
  fi
  if [ -n "$wantsJack" ] && ! startJack "$log" "$run"; then
    stopPid "$jack"; exec 5>&-
    stopPid "$wm"; stopPid "$xvfb"; rm -rf "$run"; verdict 0 0 "no JACK server (see jackd.log)"; return
  fi
  mkfifo "$run/jam.in"
  python3 "$here/tests/jamnet/jam_server.py" < "$run/jam.in" > "$log/jam.log" 2>&1 5>&- &
  jam=$!
  exec 4> "$run/jam.in"
  local port=""
  for _ in $(seq "$(scaled 100 "$factor")"); do port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$log/jam.log" | head -n1); [ -n "$port" ] && break; sleep 0.1; done
  HOME=$run/home XDG_CONFIG_HOME=$run/config XDG_CACHE_HOME=$run/cache XDG_RUNTIME_DIR=$run/runtime TMPDIR=$run/tmp \
    RAVU_UICAPS=$run/caps RAVU_MODALLINES_DIR=$run/modallines TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 DISPLAY=$display PATH=$path \
    RAVU_TEST_TIME_FACTOR=$runFactor env ${sanitizer[@]+"${sanitizer[@]}"} ${env[@]+"${env[@]}"} timeout "$limit" "$exe" --server=fake --fake-login --fake-seed=1 \
    "--fake-aoo=127.0.0.1:${port:-1}" "--uitest=$test" ${opts[@]+"${opts[@]}"} > "$log/stdout.log" 2> "$log/stderr.log" 5>&- &
  app=$!
  wait "$app"; local code=$?
  echo "$code" > "$log/exit-code"
  exec 4>&-
  stopPid "$jam"; stopPid "$jack"; exec 5>&-; stopPid "$wm"; stopPid "$xvfb"
  cp -r "$run/caps" "$run/modallines" "$log/" 2>/dev/null
  local perUser
  for perUser in "$run/config/RAVU" "$run/home/.config/RAVU"; do
    [ -d "$perUser" ] && cp -r "$perUser" "$log/RAVU" 2>/dev/null
  done
  local crashes; crashes=$(find "$run/config/RAVU/crashes" "$run/home/.config/RAVU/crashes" -name '*.crash' 2>/dev/null | wc -l)
  # The photo group's sample folder goes with the run's program.
  local leftovers; leftovers=$(find "$run/tmp" -maxdepth 1 -name '*.ravuphoto' 2>/dev/null | wc -l)
  rm -rf "$run"

  local start done p f n
  start=$(grep -a "^UITEST START $test (" "$log/stderr.log" | head -n1)
  n=$(sed -n 's/^UITEST START .* (\([0-9]*\) steps)$/\1/p' <<< "$start")
  done=$(grep -a '^UITEST DONE ' "$log/stderr.log" | tail -n1)
  p=$(sed -n 's/^UITEST DONE \([0-9]*\) passed, \([0-9]*\) failed$/\1/p' <<< "$done")
  f=$(sed -n 's/^UITEST DONE \([0-9]*\) passed, \([0-9]*\) failed$/\2/p' <<< "$done")
  # A gated keyword's group only says why it does not run here: its one gate line, no check.
  local infos gate checks
  infos=$(grep -ac '^UITEST INFO ' "$log/stderr.log")
  gate=$(grep -ac "^UITEST INFO $kw: " "$log/stderr.log")
  checks=$(grep -acE '^UITEST (PASS|FAIL) ' "$log/stderr.log")
  if [ "$code" -eq 124 ]; then verdict "${p:-0}" "${f:-0}" "timed out after ${limit} s"
  elif grep -a -q -E 'ERROR: [A-Za-z]+Sanitizer|^SUMMARY: [A-Za-z]+Sanitizer|runtime error: ' "$log/stderr.log"; then
    verdict "${p:-0}" "${f:-0}" "sanitizer report"
  elif [ -z "$n" ] || [ "$n" -eq 0 ]; then verdict 0 0 "no steps for the keyword"
  elif [ -z "$p" ]; then verdict 0 0 "no done line (exit $code)"
  elif [ "$expectation" = gated ]; then
    if [ "$p" -ne 0 ] || [ "$f" -ne 0 ] || [ "$checks" -ne 0 ]; then verdict 0 0 "gated, but checks ran ($p passed, $f failed)"
    elif [ "$infos" -ne 1 ] || [ "$gate" -ne 1 ]; then verdict 0 0 "gated, but not its one gate line ($infos info lines)"
    elif [ "$code" -ne 0 ]; then verdict 0 0 "exit code $code"
    elif [ "$crashes" -gt 0 ]; then verdict 0 0 "crash report"
    else verdict 0 0 ""
    fi
  elif [ "$p" -eq 0 ] && [ "$expectation" != updatenotice ]; then verdict "$p" "$f" "nothing passed"
  elif [ "$code" -ne $(( f > 0 ? 1 : 0 )) ]; then verdict "$p" "$f" "exit code $code"
  elif [ "$f" -gt 0 ]; then verdict "$p" "$f" "$f failed"
  elif [ "$crashes" -gt 0 ]; then verdict "$p" "$f" "crash report"
  elif [ "$leftovers" -gt 0 ]; then verdict "$p" "$f" "photo samples left in TMPDIR"
  elif [ -s "$log/stub-calls" ]; then verdict "$p" "$f" "stubbed $(head -n1 "$log/stub-calls" | cut -d' ' -f1) was called"
  else verdict "$p" "$f" ""
  fi
}

mkdir -p "$out"
lane() { # keyword expectation extras...: the lane of one keyword, alone in its network as root
  if [ "$(id -u)" -eq 0 ] && command -v unshare > /dev/null; then
    UITEST_SELF=1 unshare -n bash -c 'ip link set lo up; source "$0"; runKeyword "$@"' "$here/scripts/uitest.sh" "$@"
  else
    runKeyword "$@"
  fi
}
[ "${UITEST_SELF:-}" = 1 ] && return 0 2>/dev/null

jobs=()
for row in "${rows[@]}"; do
  read -r kw expectation extras <<< "$row"
  if [ $(( $(date +%s) - started )) -ge "$budget" ]; then
    mkdir -p "$out/$kw"; echo "0 0 not run: budget" > "$out/$kw/verdict"; continue
  fi
  # shellcheck disable=SC2086
  if [ "$(id -u)" -eq 0 ]; then
    lane "$kw" "$expectation" $extras &
    jobs+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "$lanes" ]; do wait -n; done
  else
    rm -f "$out/$kw/verdict"; lane "$kw" "$expectation" $extras
  fi
done
for j in ${jobs[@]+"${jobs[@]}"}; do wait "$j"; done

passed=0; failed=0
for row in "${rows[@]}"; do
  read -r kw expectation _ <<< "$row"
  if [ ! -f "$out/$kw/verdict" ]; then echo "0 0 no verdict" > "$out/$kw/verdict"; fi
  read -r p f reason < "$out/$kw/verdict"
  [ "$expectation" = gated ] && p=0
  passed=$((passed + p)); failed=$((failed + f))
  if [ "$expectation" = gated ] && [ -z "$reason" ]; then
    printf '  %s — gated (%s)\n' "$kw" "$(grep -E "^$kw[[:space:]]" "$table" | sed -n 's/.*# *//p')"
  elif [ -n "$reason" ]; then
    failed=$((failed + 1))
    printf '  %s — %s ok / %s bad: %s (%s)\n' "$kw" "$p" "$f" "$reason" "$out/$kw"
  else
    printf '  %s — %s ok / %s bad\n' "$kw" "$p" "$f"
  fi
done
for k in ${sanitizerSkipped[@]+"${sanitizerSkipped[@]}"}; do
  printf '  %s — skipped: no sanitizer program at %s\n' "${k%% *}" "${k#* }"
done
# A long table scrolls the broken keywords out of a log's last lines: they are repeated last, each
# with its first failed checks and the end of its error output.
for row in "${rows[@]}"; do
  read -r kw _ <<< "$row"
  read -r _ _ reason < "$out/$kw/verdict"
  [ -n "$reason" ] || continue
  printf 'broken: %s — %s\n' "$kw" "$reason"
  grep -a '^UITEST FAIL ' "$out/$kw/stderr.log" 2>/dev/null | head -n 5 | sed 's/^/    /'
  grep -av '^UITEST ' "$out/$kw/stderr.log" 2>/dev/null | tail -n 5 | sed 's/^/    | /'
done
echo "uitest: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]

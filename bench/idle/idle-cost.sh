#!/bin/bash
# The program's idle cost: started on the fake service with a temporary home, its own virtual
# display and window manager and no audio device, signed in with --fake-login; the seconds from
# start to the home step, then, left alone for REST seconds and watched for WATCH seconds, its CPU
# time (all threads, /proc/PID/stat) as % of one core, the voluntary context switches of all its
# threads (/proc/PID/task/*/status) per second and its resident memory, against the goals for a
# program with no room and no DAW. With IDLE_JACK=1 a dummy JACK server of its own runs beside it,
# so the program opens its audio device there. Usage: idle-cost.sh [program] (build/main/shell/ravu).
set -eu

# A copy of the program already running for this user (a test, a helper's run) holds the
# single-instance name, which lives in the network namespace: where one of our own can be made,
# the measurement runs in it, with its loopback up for the fake service.
if [ -z "${RAVU_IDLE_OWN_NETNS:-}" ] && command -v ip > /dev/null && unshare -n true 2> /dev/null; then
    exec unshare -n env RAVU_IDLE_OWN_NETNS=1 bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
fi

program=$(realpath "${1:-build/main/shell/ravu}")
rest=${REST:-10}
watch=${WATCH:-10}
cpuGoal=0.5
wakeGoal=50

work=$(mktemp -d /tmp/ravu-idle.XXXXXX)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null || true
        wait "${pids[i]}" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 0700 "$work/home" "$work/run"
exec 3> "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 > /dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(tr -d '\n' < "$work/display")"

environment=(PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DISPLAY="$display")
if [ -n "${IDLE_JACK:-}" ]; then
    jackName="ravu-idle-$$"
    jackd -n "$jackName" -d dummy -r 48000 -p 256 > /dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do jack_lsp -s "$jackName" > /dev/null 2>&1 && break; sleep 0.1; done
    environment+=(JACK_DEFAULT_SERVER="$jackName" JACK_NO_START_SERVER=1)
fi
env -i "${environment[@]}" openbox > /dev/null 2>&1 &
pids+=($!)
started=$(date +%s.%N)
env -i "${environment[@]}" "$program" --server=fake --fake-login > /dev/null 2>&1 &
pid=$!
pids+=($pid)
log="$work/home/.config/RAVU/logs/app.log"
for _ in $(seq 1500); do grep -q "→ 홈" "$log" 2> /dev/null && break; sleep 0.02; done
home=$(date +%s.%N)

# CPU ticks of the whole process, and the voluntary switches per thread as "tid name count".
cpuTicks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; }
switches() {
    for t in /proc/"$pid"/task/*; do
        n=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2> /dev/null) || continue
        name=$(tr ' ' '_' < "$t/comm")
        [ "${t##*/}" = "$pid" ] && name="$name(main)"
        [ -n "$n" ] && printf '%s %s %s\n' "${t##*/}" "$name" "$n"
    done
}

sleep "$rest"
kill -0 "$pid" 2> /dev/null || { echo "idle cost: the program ended during its rest (another copy of it running?)" >&2; exit 1; }
ticks0=$(cpuTicks)
switches > "$work/before"
sleep "$watch"
ticks1=$(cpuTicks)
switches > "$work/after"
rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
# Resident memory shared with other processes (a JACK server's graph) is not the program's own.
own=$(awk '/^Private_(Clean|Dirty)/ { n += $2 } END { print n }' "/proc/$pid/smaps_rollup")

hz=$(getconf CLK_TCK)
awk -v t0="$ticks0" -v t1="$ticks1" -v hz="$hz" -v s="$watch" -v cg="$cpuGoal" -v wg="$wakeGoal" \
    -v started="$started" -v home="$home" -v rss="$rss" -v own="$own" -v jack="${IDLE_JACK:+, a JACK server}" '
    FNR == NR { before[$1] = $3; next }
    { d = $3 - ($1 in before ? before[$1] : 0); total += d; byName[$2] += d }
    END {
        cpu = (t1 - t0) / hz / s * 100
        printf "idle cost of ravu (no room, no DAW%s, %d s):\n", jack, s
        printf "  start to the home step %.2f s; resident memory %d MB, %d MB of it its own\n", home - started, rss / 1024, own / 1024
        printf "  CPU       %6.2f %% of one core   (goal <= %.1f %%: %.1fx the goal)\n", cpu, cg, cpu / cg
        printf "  wake-ups  %6.0f /s in all threads (goal <= %d /s: %.1fx the goal)\n", total / s, wg, total / s / wg
        for (n in byName) if (byName[n] > 0) printf "    %-16s %6.1f /s\n", n, byName[n] / s | "sort -k2 -nr"
    }' "$work/before" "$work/after"

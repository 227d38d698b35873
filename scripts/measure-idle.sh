#!/bin/sh
# Idle figures of the signed-in program under Xvfb and openbox, in a private network namespace
# and a temporary HOME: seconds from start to the home step, CPU of one core over 10 s after 10 s
# of rest, and resident memory. Usage: scripts/measure-idle.sh [build folder] (as root or with
# unshare rights: unshare -n scripts/measure-idle.sh build/main)
set -eu
build=${1:-build/main}
home=$(mktemp -d /tmp/ravu-measure-XXXXXX)
display=:$(( 200 + $$ % 500 ))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 & xvfb=$!
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 & wm=$!
sleep 1
start=$(date +%s.%N)
HOME=$home DISPLAY=$display "$build/shell/ravu" --fake-login >/dev/null 2>&1 & app=$!
log=$home/.config/RAVU/logs/app.log
until grep -q "→ 홈" "$log" 2>/dev/null; do sleep 0.02; done
ready=$(date +%s.%N)
sleep 10
tick=$(getconf CLK_TCK)
t0=$(awk '{print $14 + $15}' /proc/$app/stat)
sleep 10
t1=$(awk '{print $14 + $15}' /proc/$app/stat)
rss=$(awk '/VmRSS/ {print $2}' /proc/$app/status)
kill -TERM $app; wait $app || true
kill $wm $xvfb; rm -rf "$home"
echo "start to home step: $(echo "$ready - $start" | bc) s"
echo "idle CPU over 10 s: $(echo "scale=2; ($t1 - $t0) * 100 / $tick / 10" | bc) % of one core"
echo "VmRSS: $(( rss / 1024 )) MB"

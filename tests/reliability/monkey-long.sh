#!/bin/sh
# The long monkey run: SEEDS seeds of EVENTS events each, JOBS at a time.
# Odd seeds start from a fresh install, even ones from veteran.settings.dat
# (a player at level 31 with three power-ups unlocked, bricks and coins), so
# the power-up popup and the power-up tiles are reached as well; every third
# seed plays in the tall window.
#
#   tests/reliability/monkey-long.sh BUILD_DIR [SEEDS=10] [EVENTS=100000] [JOBS=4] [FIRST_SEED=1]
#
# Work goes to $MONKEY_WORK (default /dev/shm/gloam-monkey, where the saves'
# fsyncs cost nothing); each seed leaves seed-N.txt there, and a failure its
# replay in monkey-N/. Exits 1 when any seed failed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=${MONKEY_WORK:-/dev/shm/gloam-monkey}

if [ "${1:-}" = "--one" ]; then
    program=$2 seed=$3 events=$4
    rm -rf "$work/data-$seed" "$work/monkey-$seed"
    mkdir -p "$work/data-$seed"
    if [ $((seed % 2)) -eq 0 ]; then cp "$here/veteran.settings.dat" "$work/data-$seed/settings.dat"; fi
    tall=
    if [ $((seed % 3)) -eq 0 ]; then tall=--tall; fi
    if "$program" --headless --monkey "$seed" --events "$events" --data-dir "$work/data-$seed" \
        --clock 1700000000 --out "$work" $tall >"$work/seed-$seed.txt" 2>&1; then
        echo "seed $seed: ok ($(grep -o '[0-9.]* s$' "$work/seed-$seed.txt"))"
    else
        echo "seed $seed: FAILED (see $work/seed-$seed.txt)"
    fi
    exit 0
fi

build=${1:?usage: monkey-long.sh BUILD_DIR [SEEDS] [EVENTS] [JOBS] [FIRST_SEED]}
seeds=${2:-10}
events=${3:-100000}
jobs=${4:-4}
first=${5:-1}
program=$(cd "$build" && pwd)/gloamhollow
mkdir -p "$work"
start=$(date +%s)
seq "$first" $((first + seeds - 1)) |
    xargs -P "$jobs" -I{} "$0" --one "$program" {} "$events" | tee "$work/summary.txt"
end=$(date +%s)
echo "$((seeds * events)) events in $((end - start)) s of wall time, $jobs at a time"
# Every screen reached by at least one seed?
awk '/^  [A-Za-z]/ { n[$1] += $2 } END { for (s in n) if (n[s] == 0) { print "not reached: " s; bad = 1 } }' \
    "$work"/seed-*.txt
! grep -q FAILED "$work/summary.txt"

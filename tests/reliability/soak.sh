#!/bin/sh
# The soak: the bot plays ROUNDS rounds headless in a fresh data directory
# and the peak resident memory (VmHWM) at the last round may be at most
# ALLOWED_KB above the peak at round 100.
#
#   tests/reliability/soak.sh BUILD_DIR [ROUNDS=2000] [ALLOWED_KB=0]
#
# In a sanitizer build run it with ASAN_OPTIONS=detect_leaks=1 to have
# LeakSanitizer check the exit; there the allocator's quarantine fills up
# over the first minutes, so give ALLOWED_KB room (or judge the release
# build's figure).
set -eu
build=${1:?usage: soak.sh BUILD_DIR [ROUNDS] [ALLOWED_KB]}
rounds=${2:-2000}
allowed=${3:-0}
data=$(mktemp -d "${TMPDIR:-/tmp}/gloam-soak-XXXXXX")
trap 'rm -rf "$data"' EXIT
start=$(date +%s)
code=0
"$build/gloamhollow" --headless --bot-rounds "$rounds" --data-dir "$data" --clock 1700000000 \
    >"$data/bot.txt" 2>&1 || code=$?
cat "$data/bot.txt"
[ "$code" -eq 0 ] || { echo "soak: the bot exited $code" >&2; exit 1; }
echo "$rounds rounds in $(($(date +%s) - start)) s"
grew=$(sed -n 's/^bot: peak RSS grew by \(-*[0-9]*\) kB.*/\1/p' "$data/bot.txt")
if [ -n "$grew" ] && [ "$grew" -gt "$allowed" ]; then
    echo "soak: peak memory grew by $grew kB (allowed $allowed)" >&2
    exit 1
fi

#!/usr/bin/env bash
# Builds the demo with the address and undefined-behaviour sanitizers in
# build-asan/ (the data generators too, which make TARVE.DAT and TARVE.MOD
# there) and plays the whole show headless over that data. Fails on any
# sanitizer report (a leak included), on an exit status other than 0, on a
# closing text other than the credit line, on blocks left in use, and on any
# part whose frames differ from the pinned digests of tests/frame_digests.txt
# (the pictures must not depend on the build kind).
#
#   tools/sanitize_show.sh [EXTRA TARVE OPTIONS...]
#
# SANITIZE_SHOW_LIMIT: seconds the show may take before it counts as hung
# (default 1800).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-asan
jobs=$(nproc)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVE_SANITIZE=ON \
  -DTARVE_TESTS=OFF -DTARVE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target tarve generate_archive tarve_music >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
timeout -s KILL "${SANITIZE_SHOW_LIMIT:-1800}" "$build/tarve" --headless --data "$build" --report "$out/report.json" --digest "$@" >"$out/stdout" 2>"$out/stderr" || status=$?

fail() {
  echo "sanitize_show: $1" >&2
  sed 's/^/  stderr: /' "$out/stderr" | head -60 >&2
  exit 1
}
if grep -qE "Sanitizer|runtime error:" "$out/stderr"; then fail "a sanitizer report"; fi
[ "$status" -ne 137 ] || fail "no end within ${SANITIZE_SHOW_LIMIT:-1800} s"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "TARVE by Mossy Gate" "$out/stdout" || fail "the closing text is not the credit line: $(head -c 200 "$out/stdout")"
grep -q '"blocks_in_use": 0,' "$out/report.json" || fail "blocks left in use: $(grep blocks_in_use "$out/report.json")"
shown=$(grep -o '"row": [0-9]*\|"frame_digest": "[0-9a-f]*"' "$out/report.json" | sed 's/.*: //; s/"//g' | paste -d' ' - -)
pinned=$(grep -v '^#' "$root/tests/frame_digests.txt")
if [ "$shown" != "$pinned" ]; then
  diff <(echo "$pinned") <(echo "$shown") | sed 's/^/  /' >&2 || true
  fail "frames differ from tests/frame_digests.txt (< pinned, > this build)"
fi
echo "sanitize_show: the whole show ran clean ($(sed -n 's/.*"virtual_ms": \([0-9]*\).*/\1/p' "$out/report.json") ms of show, every part's frames as pinned)"

#!/usr/bin/env bash
# Plays the whole show in the real window host on a virtual X display
# (Xvfb, through xvfb-run) and prints the refreshes each part missed and the
# total, with the machine's load before and after. A measurement of this
# machine at this moment, not a test: it fails only when the run fails (exit
# status, closing text, no report), never for misses.
#
#   tools/window_show.sh [BUILD_DIR [EXTRA TARVE OPTIONS...]]   (default: build)
#
# The sound set-up is preselected as "none" (no device is needed); pass
# --sound default to try the default device (without one the demo says so in
# a line and keeps time with silent ticks). WINDOW_SHOW_SCREEN sets the
# virtual screen (default 1280x1024x24: a 960 x 720 window).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
tarve="$build/tarve"
[ -x "$tarve" ] || { echo "window_show: $tarve is not built (run ./run or ./test first)" >&2; exit 1; }
[ -f "$build/TARVE.DAT" ] || { echo "window_show: $build/TARVE.DAT is missing (build the data first)" >&2; exit 1; }
tools/install_packages.sh xvfb xauth
sound=(--sound none)
for a in "$@"; do
  [ "$a" = --sound ] && sound=()
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "window_show: load before: $(uptime)"
status=0
timeout -s KILL 900 xvfb-run -a -s "-screen 0 ${WINDOW_SHOW_SCREEN:-1280x1024x24} -nolisten tcp" \
  env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 \
  "$tarve" --data "$build" --report "$work/report.json" "${sound[@]}" "$@" \
  >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
echo "window_show: load after:  $(uptime)"

fail() {
  echo "window_show: $1" >&2
  sed 's/^/  stdout: /' "$work/stdout" | head -20 >&2
  sed 's/^/  stderr: /' "$work/stderr" | head -20 >&2
  exit 1
}
[ "$status" -ne 137 ] || fail "no end within 900 s"
[ "$status" -eq 0 ] || fail "exit status $status"
[ -s "$work/report.json" ] || fail "no report"
grep -q "TARVE by Mossy Gate" "$work/stdout" || fail "the closing text is not the credit line"
sed 's/^/window_show: /' "$work/stderr"

python3 - "$work/report.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
print("part  frames  refreshes  missed  mean frame us  dearest frame us")
for p in r["parts"]:
    print(f'{p["row"] + 1:4}  {p["frames"]:6}  {p["refreshes"]:9}  {p["missed_refreshes"]:6}'
          f'  {p["mean_frame_us"]:13}  {p["worst_frame_us"]:16}')
print(f'total: {r["missed_refreshes"]} of {r["refreshes"]} refreshes missed, '
      f'{r["virtual_ms"] / 1000:.1f} s of show')
PY

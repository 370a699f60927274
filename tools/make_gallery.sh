#!/usr/bin/env bash
# Renders the README gallery: one screenshot per part, taken headless at a
# representative moment of each part, into docs/gallery/part-NN.png.
# Usage: tools/make_gallery.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tarve="$build/tarve"
[ -x "$tarve" ] || { echo "make_gallery: $tarve is not built (run ./run or ./test first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# First pass: where every part starts and ends on the virtual clock.
"$tarve" --headless --sound none --data "$build" --report "$work/report.json" >/dev/null

# Each part's moment, as a fraction of its running time: chosen where the
# part shows what it is about.
fractions=(0.80 0.85 0.60 0.55 0.40 0.45 0.70 0.50 0.55 0.50 0.45 0.55 0.75)
times=$(python3 - "$work/report.json" "${fractions[@]}" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
fractions = [float(f) for f in sys.argv[2:]]
out = []
for part in report["parts"]:
    f = fractions[part["row"]]
    out.append(str(int(part["start_ms"] + f * (part["end_ms"] - part["start_ms"]))))
print(",".join(out))
PY
)
"$tarve" --headless --sound none --data "$build" --shots "$times" --out "$work" >/dev/null

mkdir -p docs/gallery
n=1
IFS=',' read -ra list <<<"$times"
for ms in "${list[@]}"; do
  cp "$work/shot-$ms.png" "docs/gallery/part-$(printf %02d $n).png"
  n=$((n + 1))
done
echo "make_gallery: ${#list[@]} pictures in docs/gallery/"

#!/usr/bin/env bash
# Writes tests/frame_digests.txt anew from a whole-show run of the build in
# BUILD (default build/): the frame digest of every part on the generated
# data. Run it when a change is meant to alter pictures, and say in the commit
# why they changed.
#
#   tools/update_digests.sh [BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
report=$(mktemp)
trap 'rm -f "$report"' EXIT
"$build/tarve" --headless --data "$build" --digest --report "$report" >/dev/null
{
  echo "# The frame digest of every part of the whole show, headless on the generated"
  echo "# data (tarve --headless --data build --digest --report r.json). A change that"
  echo "# alters a picture updates this table in the same commit (tools/update_digests.sh)"
  echo "# and says in the commit message why the pictures changed."
  echo "# row digest"
  grep -o '"row": [0-9]*\|"frame_digest": "[0-9a-f]*"' "$report" | sed 's/.*: //; s/"//g' | paste -d' ' - -
} >"$root/tests/frame_digests.txt"
cat "$root/tests/frame_digests.txt"

# Shared by the install tests: failing with a reason, skipping (status 77,
# which ctest reports as skipped) when a tool ./test installs is missing,
# and the frame digests of a run's report against tests/frame_digests.txt.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./test installs it)"; exit 77; }
  done
}

# A temporary folder, removed when the test ends.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# "row digest" lines of a report written with --digest.
report_digests() {
  grep -o '"row": [0-9]*\|"frame_digest": "[0-9a-f]*"' "$1" | sed 's/.*: //; s/"//g' | paste -d' ' - -
}

# The pinned table without its comments.
pinned_digests() {
  grep -v '^#' "$1" | awk 'NF == 2'
}

# Fails unless the report's digests are the table's, row for row.
check_digests() {
  local report=$1 table=$2
  local shown pinned
  shown=$(report_digests "$report")
  pinned=$(pinned_digests "$table")
  [ -n "$pinned" ] || fail "no digests in $table"
  if [ "$shown" != "$pinned" ]; then
    diff <(echo "$pinned") <(echo "$shown") >&2 || true
    fail "the frame digests differ from $table (left: the table, right: the run)"
  fi
}

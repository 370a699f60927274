#!/usr/bin/env bash
# cmake --install into a temporary DESTDIR with a prefix of its own: every
# file in its place under that prefix and nowhere else, the icons at their
# sizes, and the installed tarve, run from another folder, finds its data in
# ../share/tarve and shows every part's frames as tests/frame_digests.txt
# pins them (the whole show, once).
#   installed_show.sh BUILD SOURCE VERSION
source "$(dirname "$0")/common.sh"
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) version=$3
need file

prefix=/opt/tarve-test
root=$scratch/root
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log" >&2
  fail "cmake --install"
}
[ "$(ls -A "$root")" = opt ] || fail "files outside the prefix: $(ls -A "$root")"
top=$root$prefix

expected=(bin/tarve bin/tarvedat share/tarve/TARVE.DAT share/tarve/TARVE.MOD
          share/applications/tarve.desktop share/man/man6/tarve.6 share/man/man1/tarvedat.1
          share/doc/tarve/README.md share/doc/tarve/copyright)
for n in 16 22 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${n}x$n/apps/tarve.png"); done
for n in $(seq -w 1 13); do expected+=("share/doc/tarve/docs/gallery/part-$n.png"); done
for f in "${expected[@]}"; do [ -f "$top/$f" ] || fail "not installed: $f"; done
for f in bin/tarve bin/tarvedat; do [ -x "$top/$f" ] || fail "not executable: $f"; done
# Nothing else: every installed file is one of those.
extra=$(cd "$top" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$extra" ] || fail "installed but not expected: $extra"
# Each icon is as large as its folder says.
for n in 16 22 24 32 48 64 128 256; do
  file "$top/share/icons/hicolor/${n}x$n/apps/tarve.png" | grep -q "PNG image data, $n x $n," ||
    fail "icon ${n}x$n: $(file -b "$top/share/icons/hicolor/${n}x$n/apps/tarve.png")"
done
# The installed data is the build's.
cmp -s "$build/TARVE.DAT" "$top/share/tarve/TARVE.DAT" || fail "share/tarve/TARVE.DAT is not the build's"
cmp -s "$build/TARVE.MOD" "$top/share/tarve/TARVE.MOD" || fail "share/tarve/TARVE.MOD is not the build's"

mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
[ "$("$top/bin/tarve" --version)" = "tarve $version" ] || fail "--version: $("$top/bin/tarve" --version)"
status=0
"$top/bin/tarve" --headless --digest --report report.json >out.txt 2>err.txt </dev/null || status=$?
[ "$status" = 0 ] || fail "the installed show ended with status $status: $(cat out.txt err.txt)"
grep -q '^TARVE by Mossy Gate' out.txt || fail "no credit line: $(cat out.txt)"
check_digests report.json "$source/tests/frame_digests.txt"
echo "installed under $prefix: every file in place, the show's digests the table's"

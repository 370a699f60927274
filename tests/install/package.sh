#!/usr/bin/env bash
# The Debian package: cpack -G DEB makes tarve_<version>_<arch>.deb; its
# control (dpkg-deb -I) says section games and depends on the libraries the
# programs link; its files (dpkg-deb -c) are where Debian has them, the
# manual pages compressed, the desktop entry naming /usr/games/tarve; lintian
# finds no error in it; unpacked into a temporary root (dpkg-deb -x), its
# tarve runs the last part headless from another folder, with the data from
# ../share/tarve, and shows the frames the build's own program shows (the
# whole show is the installed test's).
#   package.sh BUILD SOURCE VERSION
source "$(dirname "$0")/common.sh"
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) version=$3
need cpack dpkg-deb dpkg-shlibdeps lintian groff desktop-file-validate

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  fail "cpack -G DEB"
}
deb=$scratch/pkg/tarve_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch/pkg")"

info=$(dpkg-deb -I "$deb")
for field in "Package: tarve" "Version: $version" "Section: games" "Architecture: $(dpkg --print-architecture)"; do
  grep -q "^ $field\$" <<<"$info" || fail "dpkg-deb -I: no '$field' in
$info"
done
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for lib in libsdl2 libxmp libpng libstdc++6 libc6; do
  grep -q "$lib" <<<"$depends" || fail "the dependencies do not name $lib: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in usr/games/tarve usr/bin/tarvedat usr/share/tarve/TARVE.DAT usr/share/tarve/TARVE.MOD \
         usr/share/applications/tarve.desktop usr/share/icons/hicolor/48x48/apps/tarve.png \
         usr/share/man/man6/tarve.6.gz usr/share/man/man1/tarvedat.1.gz \
         usr/share/doc/tarve/copyright usr/share/doc/tarve/changelog.gz usr/share/doc/tarve/README.md; do
  grep -qx "\./$f" <<<"$contents" || fail "dpkg-deb -c: no $f"
done
if grep -E '\.[1-9]$' <<<"$contents" | grep -q /man/; then fail "an uncompressed manual page"; fi

lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || {
  cat "$scratch/lintian.log" >&2
  fail "lintian finds errors"
}

root=$scratch/root
dpkg-deb -x "$deb" "$root"
# The compressed pages as man reads them: gzip, and no warning.
for page in "$root/usr/share/man/man6/tarve.6.gz" "$root/usr/share/man/man1/tarvedat.1.gz"; do
  warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1) || fail "$page is not gzip"
  [ -z "$warnings" ] || fail "groff -ww on $page: $warnings"
done
# Its desktop entry still validates and starts the packaged program.
out=$(desktop-file-validate "$root/usr/share/applications/tarve.desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -qx "Exec=/usr/games/tarve" "$root/usr/share/applications/tarve.desktop" ||
  fail "the package's desktop entry: $(grep Exec "$root/usr/share/applications/tarve.desktop")"
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
[ "$("$root/usr/games/tarve" --version)" = "tarve $version" ] || fail "--version of the unpacked program"
status=0
"$root/usr/games/tarve" --headless --part 13 --digest --report report.json >out.txt 2>err.txt </dev/null || status=$?
[ "$status" = 0 ] || fail "the unpacked program ended with status $status: $(cat out.txt err.txt)"
grep -q '^TARVE by Mossy Gate' out.txt || fail "no credit line: $(cat out.txt)"
"$build/tarve" --headless --data "$build" --part 13 --digest --report built.json >/dev/null 2>&1 </dev/null ||
  fail "the build's program, --part 13"
[ -n "$(report_digests report.json)" ] || fail "no digests in the report"
[ "$(report_digests report.json)" = "$(report_digests built.json)" ] ||
  fail "the unpacked program shows other frames than the build's: $(report_digests report.json) against $(report_digests built.json)"
echo "$(basename "$deb"): control, files and lintian as Debian has them; the unpacked program runs"

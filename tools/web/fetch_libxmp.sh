#!/usr/bin/env bash
# Unpacks Debian's source package of libxmp into DIR (default build-web/libxmp-src),
# for the web edition, which compiles the library itself. Adds a deb-src entry
# made from the machine's own apt sources (the same repositories and suites)
# when apt has none, and runs apt-get update once for it. Nothing is fetched
# when DIR already holds the source.
set -euo pipefail
dir=${1:-build-web/libxmp-src}
if [ -f "$dir/include/xmp.h" ] && [ -f "$dir/src/control.c" ]; then
  exit 0
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
here=$(cd "$(dirname "$0")/../.." && pwd)
"$here/tools/install_packages.sh" dpkg-dev
if ! apt-get source --print-uris libxmp >/dev/null 2>&1; then
  src=/etc/apt/sources.list.d/tarve-deb-src.sources
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in "$src") continue ;; esac
    if grep -q '^URIs:.*debian' "$f"; then
      sed 's/^Types:.*/Types: deb-src/' "$f" >"$tmp"
      break
    fi
  done
  if [ ! -s "$tmp" ] && [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp" || true
    src=/etc/apt/sources.list.d/tarve-deb-src.list
  fi
  if [ ! -s "$tmp" ]; then
    echo "fetch_libxmp: no Debian entry in the apt sources to make a deb-src entry from" >&2
    exit 1
  fi
  "${sudo[@]}" install -m 644 "$tmp" "$src"
  rm -f "$tmp"
  "${sudo[@]}" apt-get update
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tarve-libxmp.XXXXXX")
(cd "$work" && apt-get source --download-only libxmp >/dev/null && dpkg-source -x --no-check ./*.dsc unpacked >/dev/null)
mkdir -p "$(dirname "$dir")"
rm -rf "$dir"
mv "$work/unpacked" "$dir"
rm -rf "$work"
echo "libxmp source in $dir"

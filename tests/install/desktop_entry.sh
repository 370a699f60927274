#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate, names the installed program
# and icon, and starts it without a terminal.
#   desktop_entry.sh SOURCE
source "$(dirname "$0")/common.sh"
entry=$1/dist/tarve.desktop
need desktop-file-validate
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has hints or warnings: $out"
for line in "Type=Application" "Name=TARVE" "Exec=tarve" "Icon=tarve" "Terminal=false"; do
  grep -qx "$line" "$entry" || fail "no '$line' in $entry"
done
grep -q '^Categories=.*Game;' "$entry" || fail "not in the Game category: $(grep Categories "$entry")"
grep -q '^Comment=.' "$entry" || fail "no comment"
echo "the desktop entry validates"

#!/usr/bin/env bash
# The manual pages render without a warning (groff -man -ww, and man -l as
# lintian reads them), carry the project's version, and tarve.6 names every
# option `tarve --help` lists (tarvedat.1 every command of its usage).
#   man_pages.sh BUILD MANDIR VERSION
source "$(dirname "$0")/common.sh"
build=$(cd "$1" && pwd) mandir=$2 version=$3
need groff man
for page in "$mandir/tarve.6" "$mandir/tarvedat.1"; do
  [ -f "$page" ] || fail "no $page"
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff -ww on $page: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l on $page: $warnings"
  grep -q "^\.TH .* \"tarve $version\"" "$page" || fail "$page does not give version $version"
done

# The pages as read, one option a line at most.
text=$(groff -man -Tascii -P-cbou "$mandir/tarve.6" 2>/dev/null)
options=$("$build/tarve" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "tarve --help lists no options"
for option in $options; do
  grep -Eq -- "^ *$option([ ,=]|$)" <<<"$text" || fail "tarve.6 has no entry for $option (tarve --help lists it)"
done
for section in SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" FILES ENVIRONMENT; do
  grep -q "^$section" <<<"$text" || fail "tarve.6 has no $section"
done

text=$(groff -man -Tascii -P-cbou "$mandir/tarvedat.1" 2>/dev/null)
commands=$("$build/tools/tarvedat/tarvedat" --help 2>&1 | sed -n 's/^.*tarvedat \([a-z]*\).*/\1/p' | sort -u)
[ -n "$commands" ] || fail "tarvedat --help lists no commands"
for command in $commands; do
  grep -Eq "^ *$command([ ,]|$)" <<<"$text" || fail "tarvedat.1 has no entry for $command (tarvedat --help lists it)"
done
echo "the manual pages render without warnings and name every option"

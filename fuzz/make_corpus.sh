#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets from the built data: the entries
# of TARVE.DAT sorted by kind, small archives built from some of them, cut
# copies of the archive, and TARVE.MOD whole and cut short.
#
#   fuzz/make_corpus.sh DATA_DIR TARVEDAT OUT_DIR
#
# DATA_DIR holds TARVE.DAT and TARVE.MOD; TARVEDAT is the archive tool;
# OUT_DIR/<target>/ gets the seeds of each target (fuzz_archive, ...).
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 DATA_DIR TARVEDAT OUT_DIR" >&2
  exit 2
fi
data=$(cd "$1" && pwd)
tarvedat=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
out=$3
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tarvedat" extract "$data/TARVE.DAT" "$work/entries" >/dev/null
e=$work/entries

seed() {  # seed TARGET FILE [NAME]
  mkdir -p "$out/$1"
  cp "$2" "$out/$1/${3:-$(basename "$2")}"
}
first() {  # the first N entries with an extension, in name order
  ls "$e" | grep -E "\\.$1\$" | sort | head -n "$2"
}

for f in $(first IMG 3); do seed fuzz_picture "$e/$f"; done
for f in $(first TRN 1); do seed fuzz_transparency "$e/$f"; done
for f in $(first RGB 3); do seed fuzz_palette "$e/$f"; done
for f in $(first SPR 1); do seed fuzz_sprites "$e/$f"; done
for f in $(first 3DN 6); do seed fuzz_object "$e/$f"; done
for f in $(first TEX 3) $(first LGT 2); do seed fuzz_textures "$e/$f"; done
for f in $(first WAV 1); do seed fuzz_sample "$e/$f"; done
for f in RAIZ.BIN TUNEL.BIN; do [ -f "$e/$f" ] && seed fuzz_maps "$e/$f"; done

# Archives: a few small ones (packed and plain entries side by side), the
# start of the real one and a real one cut inside an entry.
mkdir -p "$out/fuzz_archive" "$work/small"
small() {  # small NAME ENTRY...
  local name=$1
  shift
  (cd "$work/small" && rm -f ./* && for f in "$@"; do cp "$e/$f" .; done &&
    "$tarvedat" build "$out/fuzz_archive/$name" "$@" >/dev/null)
}
rgb=($(first RGB 3))
small palettes.dat "${rgb[@]}" $(first WAV 1)
small sprites.dat $(first SPR 1) "${rgb[0]}"
small objects.dat $(first 3DN 1) TUNEL.BIN
head -c 20000 "$e/$(first IMG 1)" > "$work/PIECE.IMG"
cp "$work/PIECE.IMG" "$e/PIECE.IMG"
small mixed.dat PIECE.IMG "${rgb[1]}" $(first WAV 1)
head -c 140000 "$data/TARVE.DAT" > "$out/fuzz_archive/start.dat"
head -c 2000 "$out/fuzz_archive/objects.dat" > "$out/fuzz_archive/cut.dat"

# The module: whole, and cut after its header, after some patterns, and
# inside its sample data.
for target in fuzz_module_cues fuzz_music; do
  seed "$target" "$data/TARVE.MOD" TARVE.MOD
  for n in 1084 9276 33852 200000; do
    head -c "$n" "$data/TARVE.MOD" > "$out/$target/cut-$n.mod"
  done
done
for d in "$out"/*/; do
  echo "$(basename "$d"): $(ls "$d" | wc -l) seeds"
done

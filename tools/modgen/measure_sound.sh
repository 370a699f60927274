#!/usr/bin/env bash
# measure_sound.sh SHOW.WAV: what a listener hears of a recorded show, in
# figures (sox): the level of the bands under 250 Hz, 2-8 kHz and above
# 8 kHz, the left/right correlation and balance of every 10 s, the clipped
# samples, and how the last second dies away.
#   build/tarve --headless --data build --wav show.wav && tools/modgen/measure_sound.sh show.wav
set -euo pipefail
wav=${1:?usage: measure_sound.sh SHOW.WAV}
command -v sox >/dev/null || { echo "measure_sound.sh: needs sox" >&2; exit 2; }

# RMS level in dB of the file after the given sox effects (both channels).
rms() { sox "$wav" -n "$@" stats 2>&1 | awk '/^RMS lev dB/ {print $4; exit}'; }
# One stats figure of the left (1) or right (2) channel.
stat() { local name=$1; shift; sox "$wav" -n "$@" stats 2>&1 | awk -v n="$name" 'index($0, n) == 1 {print $NF; exit}'; }

seconds=$(soxi -D "$wav")
printf 'length %.2f s\n' "$seconds"
low=$(rms sinc -250)
mid=$(rms sinc 2000-8000)
high=$(rms sinc 8000)
printf 'bands (RMS dB): under 250 Hz %s, 2-8 kHz %s, above 8 kHz %s; 2-8 kHz to bass %s dB\n' \
  "$low" "$mid" "$high" "$(awk -v a="$mid" -v b="$low" 'BEGIN {printf "%.1f", a - b}')"
printf 'whole: RMS %s dB, peak %s dB, peak samples %s\n' "$(rms)" "$(stat 'Pk lev dB')" "$(stat 'Pk count')"

echo 'per 10 s: correlation (mid/side), balance right - left (dB), RMS dB'
start=0
while awk -v s="$start" -v l="$seconds" 'BEGIN {exit !(s + 0.5 < l)}'; do
  # Correlation from the powers of mid (L+R) and side (L-R).
  m=$(sox "$wav" -n trim "$start" 10 remix 1v0.5,2v0.5 stats 2>&1 | awk '/^RMS lev dB/ {print $4; exit}')
  s=$(sox "$wav" -n trim "$start" 10 remix 1v0.5,2v-0.5 stats 2>&1 | awk '/^RMS lev dB/ {print $4; exit}')
  l=$(sox "$wav" -n trim "$start" 10 remix 1 stats 2>&1 | awk '/^RMS lev dB/ {print $4; exit}')
  r=$(sox "$wav" -n trim "$start" 10 remix 2 stats 2>&1 | awk '/^RMS lev dB/ {print $4; exit}')
  awk -v t="$start" -v m="$m" -v s="$s" -v l="$l" -v r="$r" 'BEGIN {
    if (m == "-inf" || l == "-inf" || r == "-inf") { printf "  %5.0f s: silent\n", t; exit }
    pm = 10 ^ (m / 10); ps = (s == "-inf") ? 0 : 10 ^ (s / 10)
    printf "  %5.0f s: correlation %.2f, balance %+.1f dB, RMS %.1f dB\n", t, (pm - ps) / (pm + ps), r - l, (l + r) / 2 }'
  start=$((start + 10))
done

last=$(awk -v l="$seconds" 'BEGIN {printf "%.3f", l - 1}')
tenth=$(awk -v l="$seconds" 'BEGIN {printf "%.3f", l - 0.1}')
printf 'last second: RMS %s dB, peak %s dB; last 0.1 s: RMS %s dB, peak %s dB\n' \
  "$(rms trim "$last")" "$(stat 'Pk lev dB' trim "$last")" "$(rms trim "$tenth")" "$(stat 'Pk lev dB' trim "$tenth")"

#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each of them for
# a number of seconds over its seed corpus (made from the built data by
# make_corpus.sh). A target that finds a fault leaves its input in
# build-fuzz/artifacts/<target>/ and the script fails.
#
#   fuzz/run.sh [-s SECONDS] [-j PARALLEL] [-d DATA_DIR] [TARGET...]
#
# SECONDS: per target (default 60). PARALLEL: targets run at once (default
# 1). DATA_DIR: where TARVE.DAT and TARVE.MOD are (default build/ when it has
# them; otherwise they are generated in build-fuzz/). TARGET: fuzz_archive,
# fuzz_picture, ... (default all). Seeds go to build-fuzz/seeds/, what the
# targets find to build-fuzz/corpus/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
parallel=1
data=""
while getopts "s:j:d:" opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    d) data=$OPTARG ;;
    *) sed -n '2,/^set /p' "$0" | grep '^#' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

build=$root/build-fuzz
jobs=$(nproc)
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVE_FUZZ=ON -DTARVE_TESTS=OFF -DTARVE_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs" --target fuzzers tarvedat >/dev/null

if [ -z "$data" ]; then
  if [ -f "$root/build/TARVE.DAT" ] && [ -f "$root/build/TARVE.MOD" ]; then
    data=$root/build
  else
    cmake --build "$build" -j "$jobs" --target generate_archive tarve_music >/dev/null
    data=$build
  fi
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The seeds are made again whenever the data is newer; what the targets find
# grows in corpus/ and is kept.
seeds=$build/seeds
corpus=$build/corpus
if [ ! -d "$seeds" ] || [ "$data/TARVE.DAT" -nt "$seeds" ] || [ "$data/TARVE.MOD" -nt "$seeds" ]; then
  rm -rf "$seeds"
  "$root/fuzz/make_corpus.sh" "$data" "$build/tools/tarvedat/tarvedat" "$seeds" >/dev/null
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

logs=$build/logs
mkdir -p "$logs"
run_one() {
  local t=$1
  mkdir -p "$build/artifacts/$t" "$corpus/$t" "$seeds/$t"
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t/" "$corpus/$t" "$seeds/$t" >"$logs/$t.log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log")
    printf '%-20s ok   %10s executions in %ss\n' "$t" "$runs" "$seconds"
  else
    printf '%-20s FAULT (see %s)\n' "$t" "$logs/$t.log"
    grep -E "ERROR|SUMMARY|fuzz check failed|runtime error" "$logs/$t.log" | head -5 | sed 's/^/    /'
    return 1
  fi
}

status=0
running=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
    running=$((running - 1))
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status

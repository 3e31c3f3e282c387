#!/bin/sh
# Builds the libFuzzer targets with clang under ASan/UBSan in build-fuzz and
# runs each for a bounded number of inputs, seeded from data/ and fuzz/corpus.
# MIRVO_CMAKE_FLAGS in the environment adds CMake settings, as for make.
set -eu
cd "$(dirname "$0")/.."
RUNS="${FUZZ_RUNS:-20000}"
# And each target for at most this many seconds, whatever its runs.
SECONDS_EACH="${FUZZ_SECONDS:-30}"
BUILD=build-fuzz

# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRVO_FUZZ=ON -DMIRVO_APP=ON -DMIRVO_BENCH=OFF ${MIRVO_CMAKE_FLAGS:-} >/dev/null

# Every fuzz/<name>.cpp is a target.
targets=$(for f in fuzz/*.cpp; do basename "$f" .cpp; done)
# shellcheck disable=SC2086
cmake --build "$BUILD" -j2 --target $targets

seeds_for() {
  case "$1" in
    fuzz_ini) echo fuzz/corpus/ini ;;
    fuzz_xml|fuzz_config) echo data ;;
    fuzz_loan_input) echo fuzz/corpus/loan_input ;;
    fuzz_rtf) echo fuzz/corpus/rtf ;;
    fuzz_case_file) echo fuzz/corpus/case_file ;;
    *) [ -d "fuzz/corpus/${1#fuzz_}" ] && echo "fuzz/corpus/${1#fuzz_}" ;;
  esac
}

# Inputs long enough for files nested beyond the reader's depth limit (1000
# levels, from 3 bytes a level) where the target reads whole files, and for a
# case of several loans; fuzz_xml_nesting builds its deep documents from
# short inputs.
max_len_for() {
  case "$1" in
    fuzz_xml|fuzz_config) echo 8192 ;;
    fuzz_case_file) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

# Targets whose every input is heavy (a case loaded with its scripts and
# saved twice; a document nested a thousand levels; a configuration restored
# into a folder of files) get a tenth of the runs.
runs_for() {
  case "$1" in
    fuzz_case_file|fuzz_xml_nesting|fuzz_cfg_restore) echo $((RUNS / 10)) ;;
    *) echo "$RUNS" ;;
  esac
}

for t in $targets; do
  corpus="$BUILD/corpus/$t"
  mkdir -p "$corpus"
  log="$BUILD/$t.log"
  runs=$(runs_for "$t")
  echo "== $t ($runs runs)"
  # shellcheck disable=SC2046
  dict=""
  [ -f "fuzz/${t#fuzz_}.dict" ] && dict="-dict=fuzz/${t#fuzz_}.dict"
  # shellcheck disable=SC2086
  if ! "$BUILD/fuzz/$t" -runs="$runs" -max_total_time="$SECONDS_EACH" -max_len="$(max_len_for "$t")" -timeout=10 $dict "$corpus" $(seeds_for "$t") >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$t failed; the input is in the working folder (crash-*), the log in $log" >&2
    exit 1
  fi
  grep '^Done' "$log"
done

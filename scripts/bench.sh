#!/bin/sh
# Runs every benchmark of the build, counts instructions per calculation
# under callgrind (exact and repeatable, unlike times on a shared machine),
# times the Python binding's calculate_many, then prints each speed target:
# its figure now (varied loans, the one loan repeated beside it), the target,
# and whether it is met (scripts/bench_targets.py).
set -eu
BUILD="${1:-build}"
HERE="$(cd "$(dirname "$0")" && pwd)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for b in "$BUILD"/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] || continue
    "$b" --benchmark_out="$out/$(basename "$b").json" --benchmark_out_format=json
done

# Each program dumps its counts under "<work>|<loans counted>".
count() {
    name=$1
    shift
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/cg-$name" "$@" >/dev/null 2>&1 || return 0
    for f in "$out/cg-$name".*; do
        work=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
        total=$(sed -n 's/^totals: //p' "$f")
        printf '%s\t%s\n' "$work" "$total" >>"$out/instructions.tsv"
    done
}
if command -v valgrind >/dev/null 2>&1; then
    [ -x "$BUILD/bench-tools/loan_instructions" ] && count loan "$BUILD/bench-tools/loan_instructions"
    [ -x "$BUILD/bench/recompute_bench" ] && QT_QPA_PLATFORM=offscreen count recompute "$BUILD/bench/recompute_bench" --instructions
    if [ -f "$out/instructions.tsv" ]; then
        echo
        echo "Instruksjoner per beregning (callgrind):"
        awk -F '\t' '{ n = split($1, p, "|"); u = (n > 1 && p[2] > 0) ? p[2] : 1;
                       printf "  %-34s %12.0f\n", p[1], $2 / u }' "$out/instructions.tsv"
    fi
fi

# The Python binding on the library of this build.
lib="$BUILD/lib/libmirvo32.so.3"
if [ -f "$lib" ] && command -v python3 >/dev/null 2>&1; then
    echo
    PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$HERE/../python" MIRVO32_LIBRARY="$lib" \
        python3 "$HERE/../bench/python/calculate_many_bench.py" --json "$out/python.json"
fi

echo
python3 "$HERE/bench_targets.py" "$out"

# The calculation service under wrk (bench/web).
if [ -x "$BUILD/bin/mirvo-web" ]; then
    echo
    sh "$HERE/../bench/web/web_bench.sh" "$BUILD"
fi

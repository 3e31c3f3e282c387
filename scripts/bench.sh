#!/bin/sh
# Runs every benchmark of the build, then counts instructions per calculation
# under callgrind (exact and repeatable, unlike times on a shared machine).
set -eu
BUILD="${1:-build}"
for b in "$BUILD"/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] && "$b"
done
counter="$BUILD/bench-tools/loan_instructions"
if [ -x "$counter" ] && command -v valgrind >/dev/null 2>&1; then
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/cg" "$counter" >/dev/null 2>&1
    echo
    echo "Instruksjoner per beregning (callgrind):"
    for f in "$out"/cg.*; do
        name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
        count=$(sed -n 's/^totals: //p' "$f")
        printf '  %-34s %12s\n' "$name" "$count"
    done
fi

# The calculation service under wrk (bench/web).
if [ -x "$BUILD/bin/mirvo-web" ]; then
    echo
    sh "$(dirname "$0")/../bench/web/web_bench.sh" "$BUILD"
fi

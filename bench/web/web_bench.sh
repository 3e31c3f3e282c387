#!/bin/sh
# mirvo-web under wrk on this machine: requests/s and p99 of POST /api/v1/laan
# (64 keep-alive connections), plans and PDFs per second, the memory over
# WEB_BENCH_REQUESTS requests (standard 1,000,000), and mirvo-calc --batch
# beside it. Every rate is also given per CPU-second of the program measured
# (user + system), which the rest of a shared machine's load changes far less
# than the rate itself, with the load average before and after each run.
# Usage: bench/web/web_bench.sh [build folder]
set -eu
BUILD="${1:-build}"
HERE="$(cd "$(dirname "$0")" && pwd)"
WEB="$BUILD/bin/mirvo-web"
CALC="$BUILD/bin/mirvo-calc"
REQUESTS="${WEB_BENCH_REQUESTS:-1000000}"
SECONDS_EACH="${WEB_BENCH_SECONDS:-10}"
command -v wrk >/dev/null 2>&1 || { echo "wrk mangler (apt-get install wrk)"; exit 0; }
[ -x "$WEB" ] || { echo "$WEB mangler"; exit 0; }

out=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$out"' EXIT
TMPDIR="$out" "$WEB" --port 0 >"$out/log" 2>"$out/err" &
pid=$!
i=0
while [ ! -s "$out/log" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
port=$(head -n 1 "$out/log")
url="http://127.0.0.1:$port"
rss() { sed -n 's/^VmRSS:[[:space:]]*//p' "/proc/$pid/status"; }

# The service's CPU time so far, in clock ticks (user + system).
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# Besides the rate under wrk: requests per second of the service's own CPU
# time, which a shared machine's other load does not change.
run() {  # name connections seconds kind
    load0=$(last)
    t0=$(ticks)
    wrk -t2 -c"$2" -d"$3"s --latency -s "$HERE/laan.lua" "$url" -- "$4" >"$out/wrk" 2>&1
    t1=$(ticks)
    rps=$(sed -n 's/^Requests\/sec:[[:space:]]*//p' "$out/wrk")
    p99=$(sed -n 's/^[[:space:]]*99%[[:space:]]*//p' "$out/wrk")
    bad=$(sed -n 's/^[[:space:]]*Non-2xx or 3xx responses:[[:space:]]*//p' "$out/wrk")
    n=$(sed -n 's/^[[:space:]]*\([0-9]*\) requests in.*/\1/p' "$out/wrk")
    per=$(echo "$n * $(getconf CLK_TCK) / ($t1 - $t0 + 1)" | bc)
    printf '  %-28s %10s/s   p99 %8s   feil %s   %6s per CPU-sekund   last %s -> %s\n' "$1" "$rps" "$p99" \
        "${bad:-0}" "$per" "$load0" "$(last)"
}
last() { cut -d' ' -f1 /proc/loadavg; }

# A command's user + system CPU seconds (of its children, by the shell).
cpu_of() {  # command...
    ( "$@"; times ) 2>/dev/null | tail -n 1 |
        awk '{ n = split($0, t, " "); s = 0
               for (i = 1; i <= n; i++) { split(t[i], p, "m"); s += p[1] * 60 + p[2] }
               print s }'
}

echo "mirvo-web ($(nproc) kjerner, last $(cut -d' ' -f1 /proc/loadavg)):"
run "laan (64 forbindelser)" 64 "$SECONDS_EACH" laan
run "plan, 300 rader (16)" 16 "$SECONDS_EACH" plan
run "PDF (4)" 4 "$SECONDS_EACH" pdf
before=$(rss)
# The memory over many requests: as many seconds as the measured rate needs.
rate=$(printf '%.0f' "$(wrk -t2 -c64 -d3s -s "$HERE/laan.lua" "$url" -- laan | sed -n 's/^Requests\/sec:[[:space:]]*//p')")
[ "$rate" -gt 0 ] || rate=1000
# A tenth more than the rate promises, as other load may slow it.
secs=$(( REQUESTS * 11 / 10 / rate + 1 ))
mid=""
wrk -t2 -c64 -d"$secs"s -s "$HERE/laan.lua" "$url" -- laan >"$out/long" 2>&1 &
wpid=$!
sleep $(( secs / 2 + 1 )); mid=$(rss)
wait $wpid
after=$(rss)
total=$(sed -n 's/^[[:space:]]*\([0-9]*\) requests in.*/\1/p' "$out/long")
echo "  minne (RSS): før $before, midtveis $mid, etter $total forespørsler $after"

if [ -x "$CALC" ]; then
    awk 'BEGIN { srand(42); for (i = 0; i < 200000; i++)
           printf "{\"LBELOP\": %d, \"RNTSATS\": %.2f, \"LOPETID\": 25, \"UTBDTO\": \"14.12.2026\"}\n",
                  500000 + 10000 * int(rand() * 300), 2 + int(rand() * 600) / 100 }' >"$out/batch.ndjson"
    # The library alone: mirvo-calc --batch on one thread, per CPU-second.
    head -n 20000 "$out/batch.ndjson" >"$out/batch1.ndjson"
    load0=$(last)
    cpu=$(cpu_of sh -c "\"$CALC\" --batch --jobb 1 <\"$out/batch1.ndjson\" >/dev/null")
    echo "  mirvo-calc --batch --jobb 1:  $(echo "20000 / ($cpu + 0.001)" | bc) lån per CPU-sekund   last $load0 -> $(last)"
    start=$(date +%s.%N)
    "$CALC" --batch <"$out/batch.ndjson" >/dev/null
    end=$(date +%s.%N)
    echo "  mirvo-calc --batch: $(echo "200000 / ($end - $start)" | bc) lån/s"
    for how in "Content-Length" "chunked"; do
        extra=""
        [ "$how" = chunked ] && extra="-H Transfer-Encoding:chunked"
        t0=$(ticks)
        start=$(date +%s.%N)
        # shellcheck disable=SC2086
        curl -s -H 'Content-Type: application/x-ndjson' $extra --data-binary @"$out/batch.ndjson" \
            "$url/api/v1/batch" >"$out/batch.out"
        end=$(date +%s.%N)
        t1=$(ticks)
        echo "  POST /api/v1/batch ($how): $(echo "200000 / ($end - $start)" | bc) lån/s," \
             "$(echo "200000 * $(getconf CLK_TCK) / ($t1 - $t0 + 1)" | bc) per CPU-sekund," \
             "$(grep -c TERMBELOP "$out/batch.out") svar"
    done
fi
kill -TERM "$pid" 2>/dev/null || true
wait 2>/dev/null || true

"""Loans per second of mirvo.calculate_many on varied loans (amounts, rates,
terms, dates, annuity and serial, from a fixed seed), "EFFRNT" and
"TERMBELOP" each, with 1 and 2 workers; and the one loan repeated beside it.
The least of seven runs counts (wall clock: the threads' work overlaps),
with the process's CPU time per loan beside it. Run by scripts/bench.sh:

    python3 bench/python/calculate_many_bench.py [--json FILE]

with PYTHONPATH=python and MIRVO32_LIBRARY set to the library to measure.
"""

from __future__ import annotations

import argparse
import json
import random
import sys
import time

import mirvo

LOANS = 20000
REPEATS = 7


def varied_loans(n: int, seed: int = 20250201) -> list[str]:
    rng = random.Random(seed)
    loans = []
    for _ in range(n):
        rate = rng.randint(150, 850)
        text = (f"LBELOP={rng.randint(200, 6000) * 1000};RNTSATS={rate // 100},{rate % 100:02d};"
                f"LOPETID={rng.randint(5, 30)};UTBDTO={rng.randint(1, 28):02d}.{rng.randint(1, 12):02d}."
                f"{rng.randint(2024, 2027)}")
        if rng.randint(0, 2) == 0:
            text += ";LNTYPE=S"
        loans.append(text)
    return loans


def measure(loans: list[str], workers: int) -> dict[str, float]:
    mirvo.calculate_many(loans[:200], ["EFFRNT", "TERMBELOP"], workers)  # warm-up
    walls, cpus = [], []
    for _ in range(REPEATS):
        w0, c0 = time.perf_counter(), time.process_time()
        mirvo.calculate_many(loans, ["EFFRNT", "TERMBELOP"], workers)
        walls.append(time.perf_counter() - w0)
        cpus.append(time.process_time() - c0)
    return {"loans_per_second": len(loans) / min(walls), "cpu_us_per_loan": min(cpus) / len(loans) * 1e6}


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--loans", type=int, default=LOANS)
    args = parser.parse_args()
    varied = varied_loans(args.loans)
    figures = {}
    for name, loans in (("varierte", varied), ("ett_laan", [varied[0]] * args.loans)):
        for workers in (1, 2):
            key = f"calculate_many_{name}_{workers}"
            figures[key] = measure(loans, workers)
            print(f"{key:34s} {figures[key]['loans_per_second']:10.0f} lån/s "
                  f"{figures[key]['cpu_us_per_loan']:8.1f} µs CPU per lån")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(figures, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())

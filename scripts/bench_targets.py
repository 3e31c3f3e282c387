#!/usr/bin/env python3
"""The speed targets against the figures of one `make bench` run.

Reads the folder scripts/bench.sh fills: the benchmarks' JSON (least of
seven repetitions, CPU time: on a shared machine a neighbour's work only
ever adds to it), instructions.tsv (callgrind counts, "<work>|<units>" and
the total) and python.json (calculate_many). Prints one row per target: the
figure on varied loans, the one loan repeated beside it, the target, and
whether it is met. Exits 0 either way: the table is the answer.
"""

from __future__ import annotations

import json
import sys
from pathlib import Path

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load_times(folder: Path) -> dict[str, float]:
    """Seconds of CPU per iteration, least of the repetitions, by benchmark."""
    times: dict[str, float] = {}
    for path in folder.glob("*.json"):
        if path.name == "python.json":
            continue
        try:
            data = json.loads(path.read_text(encoding="utf-8"))
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            name = b.get("run_name", b["name"]).split("/")[0]
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "min":
                continue
            seconds = b["cpu_time"] * UNIT.get(b.get("time_unit", "ns"), 1e-9)
            times[name] = min(times.get(name, seconds), seconds)
    return times


def load_instructions(folder: Path) -> dict[str, float]:
    counts: dict[str, float] = {}
    path = folder / "instructions.tsv"
    if path.exists():
        for row in path.read_text(encoding="utf-8").splitlines():
            work, _, total = row.partition("\t")
            name, _, units = work.partition("|")
            counts[name] = float(total) / max(1.0, float(units or 1))
    return counts


def us(s: float | None) -> str:
    if s is None:
        return "–"
    return f"{s * 1e3:.2f} ms" if s >= 1e-3 else f"{s * 1e6:.1f} µs"


def instr(n: float | None) -> str:
    if n is None:
        return "–"
    return f"{n / 1e6:.2f} M" if n >= 1e6 else f"{n / 1e3:.0f} K"


def ratio(a: float | None, b: float | None) -> float | None:
    return a / b if a is not None and b else None


def x(r: float | None) -> str:
    return "–" if r is None else f"{r:.2f}×"


def main() -> int:
    folder = Path(sys.argv[1])
    t = load_times(folder)
    n = load_instructions(folder)
    py_path = folder / "python.json"
    py = json.loads(py_path.read_text(encoding="utf-8")) if py_path.exists() else {}

    rows: list[tuple[str, str, str, str, bool | None]] = []

    def row(work: str, now: str, one: str, target: str, met: bool | None) -> None:
        rows.append((work, now, one, target, met))

    rv, r1 = t.get("BM_RecomputeVarierte"), t.get("BM_RecomputeFulltForlop")
    row("Omberegning etter tastetrykk, 30 år", f"{us(rv)}, {instr(n.get('Omberegning 30 aar varierte'))}",
        f"{us(r1)}, {instr(n.get('Omberegning 30 aar'))}", "≤ 8 ms", None if rv is None else rv <= 8e-3)

    plain_t, plain_n = t.get("BM_AnnuitetVarierte"), n.get("Annuitet varierte")
    plain1_t, plain1_n = t.get("BM_Annuitet"), n.get("Annuitet EFFRNT+TERMBELOP")
    for work, key, key1, name, name1, limit in (
            ("Annuitet 25 år, 50 endringslinjer", "BM_FemtiEndringerVarierte", "BM_FemtiEndringer",
             "Femti endringer varierte", "Femti endringer", 3.0),
            ("Trapperente, 3 trinn", "BM_TrapperenteVarierte", "BM_Trapperente",
             "Trapperente varierte", "Trapperente", 2.0)):
        rt, rn = ratio(t.get(key), plain_t), ratio(n.get(name), plain_n)
        rt1, rn1 = ratio(t.get(key1), plain1_t), ratio(n.get(name1), plain1_n)
        row(work, f"{us(t.get(key))} = {x(rt)}, {instr(n.get(name))} = {x(rn)}",
            f"{us(t.get(key1))} = {x(rt1)}, {x(rn1)}", f"≤ {limit:g}× vanlig lån",
            None if rt is None else rt <= limit and (rn is None or rn <= limit))

    pt, pn = ratio(t.get("BM_PortefoljePlanVarierte"), t.get("BM_TiPlanerVarierte")), \
        ratio(n.get("Portefolje plan varierte"), n.get("Ti planer varierte"))
    pt1, pn1 = ratio(t.get("BM_PortefoljePlan"), t.get("BM_TiPlaner")), \
        ratio(n.get("Portefolje plan"), n.get("Ti planer"))
    row("Portefølje av 10, samlet formatert plan",
        f"{us(t.get('BM_PortefoljePlanVarierte'))} = {x(pt)}, {instr(n.get('Portefolje plan varierte'))} = {x(pn)}",
        f"{us(t.get('BM_PortefoljePlan'))} = {x(pt1)}, {x(pn1)}", "≤ 1,2× de ti planene",
        None if pt is None else pt <= 1.2 and (pn is None or pn <= 1.2))

    row("Annuitet 25 år, EFFRNT + TERMBELOP", f"{us(plain_t)}, {instr(plain_n)}", f"{us(plain1_t)}, {instr(plain1_n)}",
        "≤ 12 µs, ≤ 180 K", None if plain_t is None else plain_t <= 12e-6 and (plain_n is None or plain_n <= 180e3))

    many, many1 = py.get("calculate_many_varierte_2"), py.get("calculate_many_ett_laan_2")
    row("Python calculate_many, 2 tråder",
        "–" if not many else f"{many['loans_per_second'] / 1e3:.1f} K lån/s, {many['cpu_us_per_loan']:.1f} µs CPU/lån",
        "–" if not many1 else f"{many1['loans_per_second'] / 1e3:.1f} K lån/s", "≥ 60 K lån/s",
        None if not many else many["loans_per_second"] >= 60e3)

    head = ("Arbeid", "Nå, varierte lån", "Ett lån gjentatt", "Mål", "Nådd")
    widths = [max(len(r[i]) for r in rows + [head[:4] + ("",)]) for i in range(4)]
    print("Mål (minste av sju, CPU-tid; instruksjoner per lån under callgrind):")
    print("  " + "  ".join(h.ljust(w) for h, w in zip(head[:4], widths)) + "  " + head[4])
    for r in rows:
        met = "–" if r[4] is None else ("ja" if r[4] else "nei")
        print("  " + "  ".join(c.ljust(w) for c, w in zip(r[:4], widths)) + "  " + met)
    return 0


if __name__ == "__main__":
    sys.exit(main())

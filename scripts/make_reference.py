#!/usr/bin/env python3
"""Writes what is made from the library's keyword and result tables, as
`mirvo-calc --felter` and `mirvo-calc --resultater` list them:

  doc/referanse.md             the reference page linked from the README
  python/mirvo/_resultater.py  the result identifiers by kind, for the
                               Python binding's types and column types

    scripts/make_reference.py --mirvo-calc build/bin/mirvo-calc
    scripts/make_reference.py --mirvo-calc build/bin/mirvo-calc --check

With --check nothing is written; the exit code is 1 and the out-of-date
files are named when they differ from what the tables give.
"""

from __future__ import annotations

import argparse
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PAGE = ROOT / "doc" / "referanse.md"
PYTHON = ROOT / "python" / "mirvo" / "_resultater.py"


def entries(listing: str) -> list[dict[str, object]]:
    """The blocks of a listing: names, meaning, unit and values."""
    out: list[dict[str, object]] = []
    for block in listing.strip("\n").split("\n\n"):
        lines = block.split("\n")
        entry: dict[str, object] = {"names": lines[0].split(", "), "meaning": lines[1].strip(),
                                    "unit": "", "values": ""}
        for line in lines[2:]:
            key, _, value = line.strip().partition(": ")
            entry[{"enhet": "unit", "verdier": "values"}[key]] = value
        out.append(entry)
    return out


def listing(mirvo_calc: str, option: str) -> list[dict[str, object]]:
    run = subprocess.run([mirvo_calc, option], capture_output=True, check=True)
    return entries(run.stdout.decode("utf-8"))


def cell(text: object) -> str:
    return str(text).replace("|", "\\|")


def table(first: str, entries: list[dict[str, object]], columns: list[tuple[str, str]]) -> list[str]:
    """A markdown table: the first name, the synonyms, then the columns."""
    heads = [first, "Synonymer"] + [head for head, _ in columns]
    lines = ["| " + " | ".join(heads) + " |", "|" + "---|" * len(heads)]
    for e in entries:
        names = e["names"]
        assert isinstance(names, list)
        cells = [f"`{names[0]}`", ", ".join(f"`{n}`" for n in names[1:])] + [cell(e[key]) for _, key in columns]
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def page(fields: list[dict[str, object]], results: list[dict[str, object]]) -> str:
    lines = [
        "# Mirvo32: inndatafelter og resultatkoder",
        "",
        "<!-- Laget av scripts/make_reference.py fra `mirvo-calc --felter` og `mirvo-calc --resultater`;",
        "     rett i bibliotekets tabeller (calc/loan/keyword_table.h, calc/loan/result_table.h), ikke her. -->",
        "",
        "Et lån gis til biblioteket som `NAVN=verdi`-par skilt med `;`, for eksempel",
        "`LBELOP=1000000;RNTSATS=4,5;LOPETID=25;UTBDTO=01.02.2025`. Navnene kan skrives med",
        "små eller store bokstaver; synonymene virker som navnet foran dem.",
        "",
        "## Inndatafelter",
        "",
    ]
    lines += table("Felt", fields, [("Betydning", "meaning"), ("Enhet", "unit"), ("Verdier", "values")])
    lines += [
        "",
        "## Resultatkoder",
        "",
        "Resultatene hentes med `MVgetresult_w` (rå) eller `MVgetfmtresult_w` (formatert),",
        "eller med `mirvo-calc INNDATA KODE`.",
        "",
    ]
    lines += table("Kode", results, [("Betydning", "meaning"), ("Enhet", "unit")])
    return "\n".join(lines) + "\n"


def kind(unit: str) -> str:
    """The Python kind of a result by its unit."""
    if unit == "kr":
        return "amount"
    if unit == "kr med øre":
        return "fractional"
    if unit == "antall":
        return "count"
    if unit.startswith("% p.a."):
        return "rate"
    if unit == "dato":
        return "date"
    if unit.startswith("rapport"):
        return "report"
    if unit == "tekst" or unit.startswith("periode"):
        return "text"
    return "other"


def python_module(results: list[dict[str, object]]) -> str:
    by_kind: dict[str, list[str]] = {}
    for r in results:
        names = r["names"]
        assert isinstance(names, list)
        if any("<" in n for n in names):
            continue
        by_kind.setdefault(kind(str(r["unit"])), []).extend(names)
    lines = [
        '"""The loan calculator\'s result identifiers by the kind of value they',
        "give. Made by scripts/make_reference.py from `mirvo-calc --resultater`",
        '(the library\'s result table); not edited by hand."""',
        "",
        "from typing import Literal",
        "",
    ]
    aliases = {"amount": "AmountId", "fractional": "FractionalId", "count": "CountId", "rate": "RateId",
               "date": "DateId",
               "text": "TextId", "report": "ReportId", "other": "OtherId"}
    for k, alias in aliases.items():
        ids = by_kind.get(k, [])
        lines.append(f"{alias} = Literal[")
        lines += [f'    "{i}",' for i in ids]
        lines.append("]")
    lines += ["", "KINDS: dict[str, str] = {"]
    for k in aliases:
        lines += [f'    "{i}": "{k}",' for i in by_kind.get(k, [])]
    lines.append("}")
    return "\n".join(lines) + "\n"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--mirvo-calc", required=True, help="the built mirvo-calc")
    parser.add_argument("--check", action="store_true", help="only check that the files are up to date")
    args = parser.parse_args()
    fields = listing(args.mirvo_calc, "--felter")
    results = listing(args.mirvo_calc, "--resultater")
    wanted = {PAGE: page(fields, results), PYTHON: python_module(results)}
    stale = [p for p, text in wanted.items() if not p.exists() or p.read_text(encoding="utf-8") != text]
    if args.check:
        for p in stale:
            print(f"{p.relative_to(ROOT)} er ikke i takt med bibliotekets tabeller; "
                  "kjør scripts/make_reference.py --mirvo-calc build/bin/mirvo-calc", file=sys.stderr)
        return 1 if stale else 0
    for p in stale:
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_text(wanted[p], encoding="utf-8")
        print(f"skrev {p.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Input values written as the library reads them, and result texts read
back as Python values."""

from __future__ import annotations

import datetime
import math
import re
from collections import namedtuple
from decimal import Decimal
from typing import Any, Collection, Mapping, NamedTuple, Union

Value = Union[int, float, datetime.date, str, None]

_NUMBER = re.compile(r"[-+]?\d+(?:[.,]\d+)?\Z")
_DATES = (
    (re.compile(r"(\d{2})\.(\d{2})\.(\d{4})\Z"), (3, 2, 1)),
    (re.compile(r"(\d{4})-(\d{2})-(\d{2})\Z"), (1, 2, 3)),
    (re.compile(r"(\d{4})\.(\d{2})\.(\d{2})\Z"), (1, 2, 3)),
)
_FORBIDDEN = (";", "\r", "\n", "\0")
_PAIR_END = re.compile(r"[;\r\n]+")


def value(text: str) -> Value:
    """One column of a result: None when empty, int or float for a number
    (either "," or "." as decimal separator), a date for a date in one of the
    library's date formats, NaN for "NAN", else the text."""
    text = text.strip()
    if not text:
        return None
    if _NUMBER.match(text):
        if text.isdigit() or (text[0] in "+-" and text[1:].isdigit()):
            return int(text)
        return float(text.replace(",", "."))
    for pattern, (y, m, d) in _DATES:
        found = pattern.match(text)
        if found:
            try:
                return datetime.date(int(found.group(y)), int(found.group(m)), int(found.group(d)))
            except ValueError:
                return text
    if text == "NAN":
        return math.nan
    return text


def line(text: str) -> Value | tuple[Value, ...]:
    """A result: one value, or a tuple when it has several columns; a report
    of several lines stays text (rows() reads it)."""
    if "\n" in text.strip():
        return text
    columns = text.split(";")
    if len(columns) == 1:
        return value(text)
    return tuple(value(c) for c in columns)


def _number_text(x: float) -> str:
    if not math.isfinite(x):
        raise ValueError(f"{x} er ikke et tall biblioteket kan lese")
    text = repr(x)
    if "e" in text or "E" in text:
        text = format(Decimal(text), "f")
    return text[:-2] if text.endswith(".0") else text


def field_text(name: str, v: Any) -> str:
    """One input value as the library reads it: numbers with "." as decimal
    separator, Booleans as 1/0, dates as DD.MM.YYYY."""
    if isinstance(v, bool):
        text = "1" if v else "0"
    elif isinstance(v, int):
        text = str(v)
    elif isinstance(v, float):
        text = _number_text(v)
    elif isinstance(v, Decimal):
        text = format(v, "f")
    elif isinstance(v, datetime.date):
        text = v.strftime("%d.%m.%Y") if v.year >= 1000 else f"{v.day:02d}.{v.month:02d}.{v.year:04d}"
    elif isinstance(v, str):
        text = v
    else:
        raise TypeError(f"{name}: verdier av typen {type(v).__name__} kan ikke gis til biblioteket")
    if any(c in text for c in _FORBIDDEN):
        raise ValueError(f"{name}: verdien kan ikke inneholde «;», linjeskift eller nulltegn")
    return text


def input_text(text: str | None, fields: Mapping[str, Any]) -> str:
    """An input text followed by the named fields as NAME=value pairs. A
    zero character in the text would end it early where the library reads
    it, so it is refused, naming its field."""
    if text and "\0" in text:
        pair = next(p for p in _PAIR_END.split(text) if "\0" in p)
        name = pair.split("=", 1)[0].rstrip().replace("\0", "\\0")
        raise ValueError(f"{name}: verdien kan ikke inneholde nulltegn")
    parts = [text] if text else []
    for name, v in fields.items():
        if not name or "=" in name or any(c in name for c in _FORBIDDEN):
            raise ValueError(f"Ugyldig feltnavn: {name!r}")
        parts.append(f"{name}={field_text(name, v)}")
    return ";".join(parts)


# Column names of the schedule layouts, by result identifier.
_PLAN = ("kode", "dato", "innbetaling", "renter", "avdrag", "gebyr", "saldo")
_CLASSIC = ("kode", "dato", "innbetaling", "saldo", "renter", "gebyr", "avdrag", "reservert", "snittrente")
_RELATIVE = ("kode", "dato", "innbetaling", "saldo", "renter", "gebyr", "avdrag", "reservert")
_PRESENT_VALUE = ("kode", "dato", "innbetaling", "skattefradrag", "netto", "naaverdi")
_AVERAGE_RATE = ("aar", "innbetaling", "renter", "saldo", "snittrente")
_UNIT_LOAN = ("kode", "dato", "renter", "avdrag", "gebyr", "innbetaling", "del1", "del2", "del3", "saldo",
              "vektet_rente")
_FRAMEWORK = ("utnyttelse", "utnyttet", "kostnader", "provisjoner", "renter", "utnyttelsesprovisjon",
              "effrnt_etb", "effrnt")

LOAN_LAYOUTS: dict[str, tuple[str, ...]] = {
    **dict.fromkeys(("NBPLAN", "SCHEDULE", "FORLOPV30"), _PLAN),
    "FORLOP": _CLASSIC,
    **dict.fromkeys(("NBPLAN_REL", "SCHEDULE_REL", "FORLOPR"), _RELATIVE),
    **dict.fromkeys(("NBPLAN_NV", "SCHEDULE_PV", "FORLOPNV"), _PRESENT_VALUE),
    **dict.fromkeys(("NBPLAN_SR", "SCHEDULE_AIR", "RPSNRNT"), _AVERAGE_RATE),
    "FORLOPENH": _UNIT_LOAN,
}
FRAMEWORK_LAYOUTS: dict[str, tuple[str, ...]] = {"FORLOPA": _FRAMEWORK, "FORLOP": _FRAMEWORK}

# What the letter in a schedule row's "kode" column means (the library's
# Norwegian row kinds; MODE=1 gives the English letters of ROW_KINDS_EN).
ROW_KINDS: dict[str, str] = {
    "D": "utbetaling (lånets start)",
    "T": "termin (forfall med innbetaling)",
    "K": "separat rentekapitalisering",
    "M": "sum for måneden",
    "A": "sum for året",
    "G": "gebyr utenom termin",
    "S": "totalsum for hele lånet",
    "E": "endring av vilkår",
    "X": "ekstra innbetaling eller utbetaling",
    "P": "påløpte renter",
}
ROW_KINDS_EN: dict[str, str] = {
    "O": ROW_KINDS["D"], "I": ROW_KINDS["T"], "C": ROW_KINDS["K"], "M": ROW_KINDS["M"], "Y": ROW_KINDS["A"],
    "F": ROW_KINDS["G"], "T": ROW_KINDS["S"], "S": ROW_KINDS["E"], "X": ROW_KINDS["X"], "A": ROW_KINDS["P"],
}
# Kinds that are sums of other rows: summing a column over all rows counts
# them twice.
SUM_KINDS = frozenset("MAS")


class PlanRow(NamedTuple):
    """One row of the payment plan ("NBPLAN", "SCHEDULE", "FORLOPV30").
    Amounts are whole kroner (int), or float for a loan rounded to øre."""

    kode: str
    dato: datetime.date
    innbetaling: int
    renter: int
    avdrag: int
    gebyr: int
    saldo: int

    @property
    def art(self) -> str:
        """What the row's kind means, e.g. "termin (forfall med innbetaling)"."""
        return ROW_KINDS.get(self.kode, "")


_row_types: dict[tuple[str, ...], type] = {_PLAN: PlanRow}


def _row_type(fields: tuple[str, ...]) -> type:
    if fields not in _row_types:
        _row_types[fields] = namedtuple("Rad", fields)
    return _row_types[fields]


def rows(text: str, fields: tuple[str, ...] | None,
         kinds: Collection[str] | None = None) -> list[tuple[Any, ...]]:
    """The lines of a report as named tuples: the layout's column names, or
    kolonne1, kolonne2, ... where the layout is not known or a line has
    another number of columns. The row-kind column keeps its letter; with
    ``kinds``, only rows whose kind is one of them are kept."""
    out = []
    for report_line in text.splitlines():
        if not report_line:
            continue
        columns = report_line.split(";")
        if kinds is not None and columns[0] not in kinds:
            continue
        names = fields if fields and len(fields) == len(columns) else \
            tuple(f"kolonne{i + 1}" for i in range(len(columns)))
        values = [c if name == "kode" else value(c) for name, c in zip(names, columns)]
        out.append(_row_type(names)(*values))
    return out

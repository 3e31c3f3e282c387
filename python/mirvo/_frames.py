"""Results and schedules as typed pandas columns (pandas is only needed
here): amounts and counts int64, rates float64, dates datetime64."""

from __future__ import annotations

import datetime
import math
from typing import Any, Sequence

import pandas as pd

from ._resultater import KINDS

# The pandas type of each kind of result. Int64 (pandas' int64 with room for
# a missing value) holds the amounts of loans that failed as <NA>.
_DTYPES = {"amount": "Int64", "count": "Int64", "fractional": "float64", "rate": "float64",
           "date": "datetime64[ns]"}


def result_dtype(id: str) -> str:
    """The column type of a result identifier; object for texts, reports
    and results of several columns."""
    return _DTYPES.get(KINDS.get(id.upper(), ""), "object")


def _is_whole(v: Any) -> bool:
    return isinstance(v, int) or (isinstance(v, float) and math.isfinite(v) and v.is_integer())


def typed_column(values: Sequence[Any], dtype: str, index: Any = None) -> pd.Series:
    """The values as a column of the type; None becomes missing. Amounts
    with øre (a loan rounded to 0.01) keep them as Float64 instead of being
    cut to whole kroner."""
    if dtype == "datetime64[ns]":
        return pd.Series(pd.to_datetime([v if isinstance(v, datetime.date) else None for v in values]),
                         index=index, dtype=dtype)
    if dtype == "Int64":
        present = [v for v in values if v is not None]
        if not all(_is_whole(v) for v in present):
            return pd.Series([float(v) if v is not None else None for v in values], index=index, dtype="Float64")
        return pd.Series([int(v) if v is not None else None for v in values], index=index, dtype="Int64")
    if dtype == "float64":
        return pd.Series([float(v) if isinstance(v, (int, float)) else math.nan for v in values], index=index,
                         dtype="float64")
    return pd.Series(list(values), index=index, dtype=object)


def frame_of_rows(rows: Sequence[Any]) -> pd.DataFrame:
    """Schedule rows (named tuples) as a frame: "kode" as text, "dato"
    datetime64, the numbers int64 (float64 where a column has decimals or
    gaps)."""
    if not rows:
        return pd.DataFrame()
    fields = rows[0]._fields
    columns = {}
    for i, name in enumerate(fields):
        values = [r[i] if len(r) == len(fields) else None for r in rows]
        present = [v for v in values if v is not None]
        if name == "kode" or any(isinstance(v, str) for v in present):
            columns[name] = pd.Series(values, dtype=object)
        elif present and all(isinstance(v, datetime.date) for v in present):
            columns[name] = typed_column(values, "datetime64[ns]")
        elif len(present) == len(values) and all(_is_whole(v) for v in present):
            columns[name] = pd.Series([int(v) for v in values], dtype="int64")
        else:
            columns[name] = typed_column(values, "float64")
    return pd.DataFrame(columns)

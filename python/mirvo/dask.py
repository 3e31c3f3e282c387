"""The loans of a Dask DataFrame calculated on a Dask cluster.

Every partition goes to a worker, which calculates its loans through the
binding (on threads, see calculate_many). The workers need this package and
libmirvo32; the machine that builds the graph needs neither the library nor
a calculation.

    from dask.distributed import Client
    import dask.dataframe as dd
    import mirvo.dask

    client = Client("tcp://planlegger:8786")
    frame = dd.read_csv("laan.csv")                  # a column "input"
    out = mirvo.dask.calculate(frame, "input", ["TERMBELOP", "EFFRNT", "INFRDTO"])
    out.to_csv("resultater-*.csv", index=False)

Result columns have the type of their result: amounts and counts Int64
(pandas' int64 that can hold <NA> for a loan that failed), rates float64,
dates datetime64; texts and results of several columns stay objects.
"""

from __future__ import annotations

from typing import Sequence

import dask.dataframe as dd
import pandas as pd

from ._calculators import CalculationError
from ._frames import result_dtype, typed_column
from ._many import calculate_many, result_ids

ERROR_CODE_COLUMN = "feilkode"
ERROR_COLUMN = "feilmelding"


def _calculate_partition(part: pd.DataFrame, input_column: str, ids: Sequence[str],
                         workers: int | None) -> pd.DataFrame:
    outcomes = calculate_many(part[input_column].tolist(), ids, workers, errors="return")
    out = part.copy()
    for r in ids:
        out[r] = typed_column([None if isinstance(o, CalculationError) else o[r] for o in outcomes],
                              result_dtype(r), part.index)
    out[ERROR_CODE_COLUMN] = pd.Series([o.code if isinstance(o, CalculationError) else 0 for o in outcomes],
                                       index=part.index, dtype="int64")
    out[ERROR_COLUMN] = pd.Series([o.message if isinstance(o, CalculationError) else None for o in outcomes],
                                  index=part.index, dtype=object)
    return out


def calculate(frame: dd.core.DataFrame, input_column: str, results: Sequence[str] | str, *,
              workers: int | None = None) -> dd.core.DataFrame:
    """The frame with one column per result asked for (typed by the kind of
    result: amounts and counts Int64, rates float64, dates datetime64, other
    results Python values as result() gives them; missing for a loan that
    failed) and the columns
    "feilkode" (0, or the library's code) and "feilmelding" (None, or its
    Norwegian message). ``input_column`` holds each loan's input text;
    ``workers`` is the number of threads per partition (default: the
    worker machine's processors). Nothing is calculated until the result is
    computed or written.
    """
    ids = result_ids(results)
    if input_column not in frame.columns:
        raise KeyError(f"Finner ikke kolonnen {input_column!r}")
    meta = frame._meta.copy()
    for r in ids:
        meta[r] = pd.Series(dtype=result_dtype(r))
    meta[ERROR_CODE_COLUMN] = pd.Series(dtype="int64")
    meta[ERROR_COLUMN] = pd.Series(dtype=object)
    return frame.map_partitions(_calculate_partition, input_column, tuple(ids), workers, meta=meta)

"""Many loans at once, on threads."""

from __future__ import annotations

import ctypes
import os
from concurrent.futures import ThreadPoolExecutor, as_completed
from typing import Any, Callable, Iterable, Literal, Mapping, Sequence, Union

from . import _native, _values
from ._calculators import CalculationError, Loan
from ._values import Value

LoanInput = Union[str, Mapping[str, Any], Loan]
Outcome = Union[dict[str, Union[Value, tuple[Value, ...]]], CalculationError]


def result_ids(results: Sequence[str] | str) -> list[str]:
    """The result identifiers asked for: one name or a sequence of names."""
    ids = [results] if isinstance(results, str) else list(results)
    if not ids or not all(isinstance(r, str) and r for r in ids):
        raise ValueError("Angi minst ett resultat, f.eks. results=['TERMBELOP', 'EFFRNT']")
    return ids


def _one(loan: LoanInput, ids: list[str]) -> Outcome:
    try:
        if isinstance(loan, Loan):
            return {r: loan.result(r) for r in ids}
        with (Loan(loan) if isinstance(loan, str) else Loan(**loan)) as own:
            return {r: own.result(r) for r in ids}
    except CalculationError as e:
        return e


# Characters of a result read first; the scalar results end well within it.
_HEAD = 128


def _chunk(items: list[LoanInput], ids: list[str]) -> list[Outcome]:
    """The loans one after another on this thread, each through one library
    calculator with the thread's own buffer, without a Loan object (and its
    lock) per loan, and with the library's functions called undeclared
    (_native.bare). The first result, which runs the calculation, is asked
    with the interpreter lock released, so that the other threads go on; the
    short calls keep it. A loan the library refuses, a result that fails,
    and a result longer than a scalar (a report) take Loan's way, which gives
    the same figures and the same error, with the refused pair."""
    releasing, holding = _native.bare()
    initialize, terminate = holding.MVinitialize, holding.MVterminate
    give_input = holding.MVinput_w
    calculate, get_result = releasing.MVgetresult_w, holding.MVgetresult_w
    handle_of = ctypes.c_void_p
    wide, input_text, line, value_of = _native.wide, _values.input_text, _values.line, _values.value
    capacity = _native.FIRST_BUFFER
    buffer = (ctypes.c_uint16 * capacity)()
    head = memoryview(buffer)[:_HEAD]
    wide_ids = [(r, wide(r), calculate if i == 0 else get_result) for i, r in enumerate(ids)]

    def direct(handle: ctypes.c_void_p, text: str) -> dict[str, Any] | None:
        if give_input(handle, wide(text)):
            return None
        outcome: dict[str, Any] = {}
        for r, ident, call in wide_ids:
            buffer[0] = 0
            if call(handle, ident, 0, buffer, capacity):
                return None
            value = head.tobytes().decode("utf-16-le", "replace")
            end = value.find("\0")
            if end < 0:
                return None
            value = value[:end]
            # One column on one line, the usual scalar, is one value.
            outcome[r] = value_of(value) if ";" not in value and "\n" not in value else line(value)
        return outcome

    outcomes: list[Outcome] = []
    for loan in items:
        if isinstance(loan, Loan):
            outcomes.append(_one(loan, ids))
            continue
        if isinstance(loan, str):
            text = loan if "\0" not in loan else input_text(loan, {})
        else:
            text = input_text(None, dict(**loan))
        handle = handle_of(initialize())
        try:
            outcome = direct(handle, text)
        finally:
            terminate(handle)
        outcomes.append(outcome if outcome is not None else _one(loan, ids))
    return outcomes


def calculate_many(loans: Iterable[LoanInput], results: Sequence[str] | str, workers: int | None = None, *,
                   errors: Literal["raise", "return"] = "raise",
                   progress: Callable[[int, int], None] | None = None) -> list[Outcome]:
    """Calculates many loans on a pool of threads and gives, in the order of
    the loans, a dict of the results asked for per loan.

    A loan is an input text, a mapping of input fields, or a Loan (used by
    one thread at a time while this runs). ``workers`` is the number of
    threads (default: the machine's processors). A loan that fails raises its
    CalculationError (``errors="raise"``, the first failing loan in order),
    or takes the error's place in the list (``errors="return"``), so that
    one bad loan does not stop a night's run. ``progress(done, total)`` is
    called as parts of the work are finished, the last time with done ==
    total.
    """
    ids = result_ids(results)
    if errors not in ("raise", "return"):
        raise ValueError("errors må være 'raise' eller 'return'")
    items = list(loans)
    workers = max(1, workers or os.cpu_count() or 1)
    # A few chunks per thread keep the threads busy to the end without a
    # task per loan.
    size = max(1, len(items) // (workers * 4))
    chunks = [items[i:i + size] for i in range(0, len(items), size)]
    done = 0

    def finished(part: list[Outcome]) -> list[Outcome]:
        nonlocal done
        done += len(part)
        if progress:
            progress(done, len(items))
        return part

    if workers == 1 or len(chunks) < 2:
        parts = [finished(_chunk(chunk, ids)) for chunk in chunks]
    else:
        with ThreadPoolExecutor(max_workers=workers, thread_name_prefix="mirvo") as pool:
            futures = [pool.submit(_chunk, chunk, ids) for chunk in chunks]
            for future in as_completed(futures):
                finished(future.result())
            parts = [future.result() for future in futures]
    outcomes = [o for part in parts for o in part]
    if errors == "raise":
        for outcome in outcomes:
            if isinstance(outcome, CalculationError):
                raise outcome
    return outcomes

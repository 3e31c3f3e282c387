"""The three calculators of the library as Python objects."""

from __future__ import annotations

import datetime
import re
import threading
from typing import TYPE_CHECKING, Any, Collection, Iterable, Literal, TypeVar, overload

from . import _native, _values
from ._resultater import AmountId, CountId, DateId, FractionalId, RateId, ReportId, TextId
from ._values import Value

if TYPE_CHECKING:
    import pandas


class CalculationError(Exception):
    """A failure reported by the library: its result code and its Norwegian
    message, e.g. ``CalculationError(100, "Lånebeløp er ikke angitt!")``;
    ``pair`` is the input pair the library refused (e.g. "FOO=1"), when it
    refused an input."""

    def __init__(self, code: int, message: str, pair: str | None = None) -> None:
        super().__init__(code, message)
        self.code = code
        self.message = message
        self.pair = pair

    def __str__(self) -> str:
        text = f"{self.message} (kode {self.code})"
        return f"{self.pair}: {text}" if self.pair else text


_Self = TypeVar("_Self", bound="_Calculator")


class _Calculator:
    """A handle on one library object: freed by close(), by leaving a with
    block, or when the object is collected. One object is used by one thread
    at a time; a lock makes sure of that."""

    _layouts: dict[str, tuple[str, ...]] = {}
    _default_report = ""

    def __init__(self) -> None:
        self._lib = _native.library()
        self._lock = threading.Lock()
        self._handle: int | None = self._create()

    # Per calculator: create, free, give a result into a buffer, text of a code.
    def _create(self) -> int:
        raise NotImplementedError

    def _free(self, handle: int) -> None:
        raise NotImplementedError

    def _request(self, handle: int, ident: bytes, param: int, formatted: bool, buffer: Any, capacity: int) -> int:
        raise NotImplementedError

    def _error_text(self, code: int) -> str:
        raise NotImplementedError

    def _live_handle(self) -> int:
        if self._handle is None:
            raise ValueError(f"{type(self).__name__} er lukket")
        return self._handle

    def _input(self, fn: Any, text: str | None, fields: dict[str, Any]) -> None:
        whole = _values.input_text(text, fields)
        with self._lock:
            code = fn(self._live_handle(), _native.wide(whole))
        if code:
            raise CalculationError(code, self._error_text(code), self._refused_pair(fn, whole))

    def _refused_pair(self, fn: Any, text: str) -> str | None:
        """The pair a fresh calculator of this kind refuses when the pairs
        are given to it one at a time."""
        handle = self._create()
        try:
            for pair in _PAIR_END.split(text):
                if pair and fn(handle, _native.wide(pair)):
                    return pair
            return None
        finally:
            self._free_fresh(handle)

    def _free_fresh(self, handle: int) -> None:
        self._free(handle)

    def _raise_for(self, code: int) -> None:
        if code:
            raise CalculationError(code, self._error_text(code))

    def close(self) -> None:
        """Frees the library object; later use raises ValueError."""
        with self._lock:
            if self._handle is not None:
                self._free(self._handle)
                self._handle = None

    def __enter__(self: _Self) -> _Self:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None:
            self.close()

    def _fetch(self, id: str, param: int, formatted: bool, capacity: int) -> str:
        ident = _native.wide(id)
        with self._lock:
            handle = self._live_handle()
            code, text = _native.fetch(lambda buf, cap: self._request(handle, ident, param, formatted, buf, cap),
                                       capacity)
        self._raise_for(code)
        return text

    def text(self, id: str, param: int = 0, *, formatted: bool = False) -> str:
        """The result as the library writes it: raw, or formatted for people
        (thousands separators, report texts)."""
        return self._fetch(id, param, formatted, _native.FIRST_BUFFER)

    def result(self, id: str, param: int = 0) -> Value | tuple[Value, ...]:
        """One result as Python values: int or float for numbers (amounts
        are int, or float for a loan rounded to øre), a datetime.date for
        dates, str for texts, None when empty; a tuple when the result has
        several columns. A report of several lines comes as its text;
        schedule() gives its rows."""
        return _values.line(self.text(id, param))

    def schedule(self, id: str | None = None, param: int = 0, *,
                 kinds: Collection[str] | None = None) -> list[Any]:
        """A report as rows of named fields: for a loan or a portfolio by
        default the payment plan "NBPLAN" as mirvo.PlanRow (kode, dato,
        innbetaling, renter, avdrag, gebyr, saldo; ``row.art`` explains the
        kind, see mirvo.ROW_KINDS), for a framework loan "FORLOPA" (one row
        per utilisation degree). The row kind stays a letter; ``kinds``
        keeps only rows of those kinds, e.g. ``kinds=("T",)`` the terms
        without the month, year and total sums."""
        id = id or self._default_report
        layout = self._layouts.get(id.upper())
        if kinds is not None and (isinstance(kinds, str) or (layout and layout[0] != "kode")):
            raise ValueError("kinds er en samling radtyper, f.eks. kinds=(\"T\",), "
                             "for rapporter med radtype (kode)")
        text = self._fetch(id, param, False, _native.REPORT_BUFFER)
        return _values.rows(text, layout, kinds)

    def schedule_frame(self, id: str | None = None, param: int = 0, *,
                       kinds: Collection[str] | None = None) -> "pandas.DataFrame":
        """schedule() as a pandas DataFrame with typed columns: "dato"
        datetime64, amounts int64 (float64 for a loan rounded to øre),
        rates float64, "kode" the row kind's letter."""
        from ._frames import frame_of_rows
        return frame_of_rows(self.schedule(id, param, kinds=kinds))


_PlanId = Literal["NBPLAN", "SCHEDULE", "FORLOPV30", "nbplan", "schedule", "forlopv30"]


class _LoanResults(_Calculator):
    """Results of installment loans and portfolios, typed by identifier."""

    # The type of a result follows from its identifier (the library's
    # result table, _resultater.py): amounts and counts int, rates and
    # amounts with øre float,
    # dates datetime.date, texts and reports str.
    @overload
    def result(self, id: AmountId | CountId, param: int = 0) -> int: ...
    @overload
    def result(self, id: RateId | FractionalId, param: int = 0) -> float: ...
    @overload
    def result(self, id: DateId, param: int = 0) -> datetime.date: ...
    @overload
    def result(self, id: TextId | ReportId, param: int = 0) -> str: ...
    @overload
    def result(self, id: str, param: int = 0) -> Value | tuple[Value, ...]: ...

    def result(self, id: str, param: int = 0) -> Value | tuple[Value, ...]:
        return super().result(id, param)

    @overload
    def schedule(self, id: _PlanId | None = None, param: int = 0, *,
                 kinds: Collection[str] | None = None) -> list[_values.PlanRow]: ...
    @overload
    def schedule(self, id: str | None = None, param: int = 0, *,
                 kinds: Collection[str] | None = None) -> list[Any]: ...

    def schedule(self, id: str | None = None, param: int = 0, *,
                 kinds: Collection[str] | None = None) -> list[Any]:
        return super().schedule(id, param, kinds=kinds)


class Loan(_LoanResults):
    """An installment loan (the library's MV functions).

    >>> Loan(LBELOP=1000000, RNTSATS=4.5, LOPETID=25, UTBDTO="15.01.2025").result("EFFRNT")
    4.593

    The input is an input text of NAME=value pairs, keyword arguments, or
    both (the text first). Numbers are given with "." as decimal separator,
    Booleans as 1/0 and dates as DD.MM.YYYY. A failing pair raises
    CalculationError; as in the library, a loan that has failed keeps its
    error, so a new Loan is made for a new attempt.
    """

    _layouts = _values.LOAN_LAYOUTS
    _default_report = "NBPLAN"

    def __init__(self, text: str | None = None, /, **fields: Any) -> None:
        self._portfolios = 0
        self._orphaned = False
        super().__init__()
        self.input(text, **fields)

    def __del__(self) -> None:
        # Collected together with a portfolio that refers to it: the last
        # such portfolio frees it after itself.
        if self._portfolios:
            self._orphaned = True
        else:
            super().__del__()

    def _create(self) -> int:
        return int(self._lib.MVinitialize())

    def _free(self, handle: int) -> None:
        if self._portfolios:
            raise ValueError("Lånet er med i en åpen portefølje og kan ikke lukkes før den")
        self._lib.MVterminate(handle)

    def _free_fresh(self, handle: int) -> None:
        self._lib.MVterminate(handle)

    def _request(self, handle: int, ident: bytes, param: int, formatted: bool, buffer: Any, capacity: int) -> int:
        fn = self._lib.MVgetfmtresult_w if formatted else self._lib.MVgetresult_w
        return int(fn(handle, ident, param, buffer, capacity))

    def _error_text(self, code: int) -> str:
        return loan_error_text(code)

    def input(self, text: str | None = None, /, **fields: Any) -> None:
        """Adds pairs to the loan (later pairs overwrite earlier ones)."""
        self._input(self._lib.MVinput_w, text, fields)

    def error_code(self) -> int:
        """The stored error, or the code a calculation would fail with now."""
        with self._lock:
            return int(self._lib.MVgeterrorcode(self._live_handle()))


class Portfolio(_LoanResults):
    """Several loans taken together (the library's PF functions). The
    portfolio keeps its loans alive; a loan in an open portfolio cannot be
    closed before the portfolio."""

    _layouts = _values.LOAN_LAYOUTS
    _default_report = "NBPLAN"

    def __init__(self, loans: Iterable[Loan] = ()) -> None:
        super().__init__()
        self._loans: list[Loan] = []
        for loan in loans:
            self.add(loan)

    @property
    def loans(self) -> tuple[Loan, ...]:
        return tuple(self._loans)

    def _create(self) -> int:
        return int(self._lib.PFinitialize())

    def _free(self, handle: int) -> None:
        self._lib.PFterminate(handle)
        for loan in self._loans:
            loan._portfolios -= 1
            if loan._orphaned and not loan._portfolios:
                loan.close()

    def _request(self, handle: int, ident: bytes, param: int, formatted: bool, buffer: Any, capacity: int) -> int:
        fn = self._lib.PFgetfmtresult_w if formatted else self._lib.PFgetresult_w
        return int(fn(handle, ident, param, buffer, capacity))

    def _error_text(self, code: int) -> str:
        with self._lock:
            handle = self._handle
            text = _native.error_text(lambda buf, cap: self._lib.PFgeterror_w(handle, buf, cap)) if handle else ""
        return text or loan_error_text(code)

    def _fetch(self, id: str, param: int, formatted: bool, capacity: int) -> str:
        # A merged schedule that does not fit the buffer fails for good
        # instead of ending early, so the buffer has room for every loan's
        # whole schedule (each at most 65,000 characters) from the start.
        return super()._fetch(id, param, formatted, max(capacity, 65536 * (len(self._loans) + 1)))

    def add(self, loan: Loan) -> None:
        """Adds a loan to the portfolio."""
        if not isinstance(loan, Loan):
            raise TypeError("En portefølje tar bare imot lån (Loan)")
        with self._lock, loan._lock:
            self._lib.PFadd(self._live_handle(), loan._live_handle())
            loan._portfolios += 1
            self._loans.append(loan)


class FrameworkLoan(_Calculator):
    """A framework loan or credit line (the library's RL functions). The
    parameter of a result is the utilisation in percent where it matters,
    e.g. ``FrameworkLoan(ORDBEVILGNING=1000000, ORDRENTESATS=6).result("EFFRNT", 50)``.
    """

    _layouts = _values.FRAMEWORK_LAYOUTS
    _default_report = "FORLOPA"

    def __init__(self, text: str | None = None, /, **fields: Any) -> None:
        super().__init__()
        self.input(text, **fields)

    def _create(self) -> int:
        return int(self._lib.RLinitialize())

    def _free(self, handle: int) -> None:
        self._lib.RLterminate(handle)

    def _request(self, handle: int, ident: bytes, param: int, formatted: bool, buffer: Any, capacity: int) -> int:
        fn = self._lib.RLgetfmtresult_w if formatted else self._lib.RLgetresult_w
        return int(fn(handle, ident, param, buffer, capacity))

    def _error_text(self, code: int) -> str:
        return _native.error_text(lambda buf, cap: self._lib.RLgeterror_w(code, buf, min(cap, 0xFFFF)))

    def input(self, text: str | None = None, /, **fields: Any) -> None:
        """Adds pairs to the framework loan."""
        self._input(self._lib.RLinput_w, text, fields)


_PAIR_END = re.compile(r"[;\r\n]+")


def loan_error_text(code: int) -> str:
    """The Norwegian text of a loan or portfolio result code."""
    lib = _native.library()
    return _native.error_text(lambda buf, cap: lib.MVgeterror_w(code, buf, cap))


"""The three calculators of the library as Python objects."""

from __future__ import annotations

import threading
from typing import Any, Iterable, TypeVar

from . import _native, _values
from ._values import Value


class CalculationError(Exception):
    """A failure reported by the library: its result code and its Norwegian
    message, e.g. ``CalculationError(100, "Lånebeløp er ikke angitt!")``."""

    def __init__(self, code: int, message: str) -> None:
        super().__init__(code, message)
        self.code = code
        self.message = message

    def __str__(self) -> str:
        return f"{self.message} (kode {self.code})"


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
        buffer = _native.wide(_values.input_text(text, fields))
        with self._lock:
            code = fn(self._live_handle(), buffer)
        self._raise_for(code)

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
        """One result as Python values: int or float for numbers, a
        datetime.date for dates, str for texts, None when empty; a tuple when
        the result has several columns. A report of several lines comes as
        its text; schedule() gives its rows."""
        return _values.line(self.text(id, param))

    def schedule(self, id: str | None = None, param: int = 0) -> list[tuple[Any, ...]]:
        """A report as rows of named fields: for a loan or a portfolio by
        default the payment plan "NBPLAN" (kode, dato, innbetaling, renter,
        avdrag, gebyr, saldo), for a framework loan "FORLOPA" (one row per
        utilisation degree). The row kind stays a letter."""
        id = id or self._default_report
        text = self._fetch(id, param, False, _native.REPORT_BUFFER)
        return _values.rows(text, self._layouts.get(id.upper()))


class Loan(_Calculator):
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


class Portfolio(_Calculator):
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


def loan_error_text(code: int) -> str:
    """The Norwegian text of a loan or portfolio result code."""
    lib = _native.library()
    return _native.error_text(lambda buf, cap: lib.MVgeterror_w(code, buf, cap))


"""The C interface of libmirvo32, reached through ctypes.

The library is looked for, in this order, at the path in the environment
variable ``MIRVO32_LIBRARY``, beside an installed binding (the path written
into ``_installed.py`` at installation), and by its name ``libmirvo32.so.3``
on the dynamic loader's path. It is loaded at the first calculation, so that
``import mirvo`` works on a machine that only sends loans to a cluster.

Texts cross the boundary as zero-terminated UTF-16. ctypes releases the
global interpreter lock during every call, so separate calculators on
separate threads calculate at the same time.
"""

from __future__ import annotations

import ctypes
import os
import threading
from pathlib import Path
from typing import Any, Callable, Iterator

SONAME = "libmirvo32.so.3"

# The result writer keeps this many characters of the caller's buffer as
# working space; a report that reaches into it may have been cut short.
_WRITER_RESERVE = 1000
FIRST_BUFFER = 8192
REPORT_BUFFER = 1 << 16
_LARGEST_BUFFER = 1 << 26

_lock = threading.Lock()
_library: ctypes.CDLL | None = None


def _candidates() -> Iterator[str]:
    given = os.environ.get("MIRVO32_LIBRARY")
    if given:
        yield given
        return
    try:
        from . import _installed  # type: ignore[attr-defined]
    except ImportError:
        pass
    else:
        beside = Path(__file__).resolve().parent / _installed.LIBRARY
        if beside.exists():
            yield str(beside)
    yield SONAME


def _declare(lib: ctypes.CDLL) -> None:
    h, text, dest = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p
    u16, u32, i32 = ctypes.c_uint16, ctypes.c_uint32, ctypes.c_int32
    table: dict[str, tuple[list[Any], Any]] = {
        "MVinitialize": ([], h),
        "MVterminate": ([h], None),
        "MVinput_w": ([h, text], u32),
        "MVgetresult_w": ([h, text, u16, dest, u32], u32),
        "MVgetfmtresult_w": ([h, text, u16, dest, u32], u32),
        "MVgeterror_w": ([u16, dest, u32], None),
        "MVgeterrorcode": ([h], u32),
        "PFinitialize": ([], h),
        "PFterminate": ([h], None),
        "PFadd": ([h, h], None),
        "PFgetresult_w": ([h, text, u16, dest, u32], u32),
        "PFgetfmtresult_w": ([h, text, u16, dest, u32], u32),
        "PFgeterror_w": ([h, dest, u32], None),
        "RLinitialize": ([], h),
        "RLterminate": ([h], None),
        "RLinput_w": ([h, text], u32),
        "RLgetresult_w": ([h, text, i32, dest, u32], u32),
        "RLgetfmtresult_w": ([h, text, i32, dest, u32], u32),
        "RLgeterror_w": ([u16, dest, u16], None),
    }
    for name, (args, result) in table.items():
        fn = getattr(lib, name)
        fn.argtypes = args
        fn.restype = result


def library() -> ctypes.CDLL:
    """The loaded library; raises ImportError with every place tried."""
    global _library
    with _lock:
        if _library is None:
            tried = []
            for name in _candidates():
                try:
                    lib = ctypes.CDLL(name)
                except OSError as e:
                    tried.append(f"{name}: {e}")
                    continue
                _declare(lib)
                _library = lib
                break
            else:
                raise ImportError("Finner ikke beregningsbiblioteket libmirvo32 (" + "; ".join(tried) + ")")
        return _library


_bare: tuple[ctypes.CDLL, ctypes.PyDLL] | None = None


def bare() -> tuple[ctypes.CDLL, ctypes.PyDLL]:
    """The same library with its functions undeclared, twice: arguments pass
    as they are, without a conversion per argument, which is a good part of
    a call's cost when the library's own work is short. The first releases
    the global interpreter lock during a call, for the calls that calculate;
    the second keeps it, for the short calls, where handing the lock to
    another thread and taking it back would cost more than the call. Callers
    pass handles as c_void_p, texts as zero-terminated bytes, buffers as
    ctypes arrays and numbers as int; results come back as C int, except
    MVinitialize's handle."""
    global _bare
    lib = library()
    with _lock:
        if _bare is None:
            releasing = ctypes.CDLL(lib._name, handle=lib._handle)
            holding = ctypes.PyDLL(lib._name, handle=lib._handle)
            holding.MVinitialize.restype = ctypes.c_void_p
            _bare = (releasing, holding)
        return _bare


def wide(text: str) -> bytes:
    """A zero-terminated UTF-16 text for the library."""
    return text.encode("utf-16-le") + b"\0\0"


def _read_wide(buffer: ctypes.Array) -> str:
    raw = bytes(buffer)
    end = 0
    while True:
        end = raw.find(b"\0\0", end)
        if end < 0:
            end = len(raw)
            break
        if end % 2 == 0:
            break
        end += 1
    return raw[:end].decode("utf-16-le", errors="replace")


def fetch(call: Callable[[ctypes.Array, int], int], capacity: int = FIRST_BUFFER) -> tuple[int, str]:
    """Runs call(buffer, capacity) with a buffer that grows until the text
    fits; gives the result code and the text. A report that reaches into the
    writer's working space may have been cut short, so it is asked for again
    with a larger buffer."""
    while True:
        buffer = (ctypes.c_uint16 * capacity)()
        code = call(buffer, capacity)
        text = _read_wide(buffer) if code == 0 else ""
        if code or len(text) < capacity - _WRITER_RESERVE - 100 or capacity >= _LARGEST_BUFFER:
            return code, text
        capacity *= 4


def error_text(call: Callable[[ctypes.Array, int], None], capacity: int = 2048) -> str:
    """The text an error function writes into a buffer."""
    buffer = (ctypes.c_uint16 * capacity)()
    call(buffer, capacity)
    return _read_wide(buffer)

"""The binding's types: results typed by identifier and schedule rows with
typed fields, checked by mypy over the package and over code that uses it,
and the same types at run time."""

import datetime
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

import mirvo
from mirvo._resultater import KINDS

HERE = Path(__file__).resolve().parent
PYTHON = HERE.parent.parent / "python"


def mypy(tmp_path, *files):
    env = dict(os.environ, MYPYPATH=str(PYTHON))
    return subprocess.run([sys.executable, "-m", "mypy", "--config-file", str(PYTHON / "mypy.ini"),
                           "--cache-dir", str(tmp_path / "mypy"), *map(str, files)],
                          env=env, capture_output=True, text=True)


def test_mypy_passes_over_the_package_and_code_that_uses_it(tmp_path):
    run = mypy(tmp_path, PYTHON / "mirvo", HERE / "typing" / "typed_use.py")
    assert run.returncode == 0, run.stdout + run.stderr


def test_mypy_reports_every_wrong_type_and_nothing_else(tmp_path):
    source = HERE / "typing" / "wrong_use.py"
    marked = {n for n, line in enumerate(source.read_text().splitlines(), 1) if "# error" in line}
    run = mypy(tmp_path, source)
    reported = {int(n) for n in re.findall(r"wrong_use\.py:(\d+): error", run.stdout)}
    assert reported == marked, run.stdout + run.stderr


PYTHON_TYPE = {"amount": int, "fractional": float, "count": int, "rate": float, "date": datetime.date, "text": str,
               "report": str}


@pytest.mark.parametrize("ident", [i for i, k in KINDS.items() if k in PYTHON_TYPE])
def test_every_result_has_the_type_its_identifier_promises(ident):
    loan = mirvo.Loan(LBELOP=1000000, RNTSATS=4.5, LOPETID=25, UTBDTO="15.01.2025", OBSDATO="15.01.2026",
                      RNTSATS2=5, RNTTRINN2=500000)
    assert isinstance(loan.result(ident, 99), PYTHON_TYPE[KINDS[ident]])


def test_the_kinds_cover_the_common_results():
    assert (KINDS["TERMBELOP"], KINDS["EFFRNT"], KINDS["INFRDTO"], KINDS["TOTANTTERM"]) == \
        ("amount", "rate", "date", "count")

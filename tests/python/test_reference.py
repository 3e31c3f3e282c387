"""The reference lists of mirvo-calc (--felter, --resultater) against the
library itself, and the files made from them kept up to date."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import mirvo

ROOT = Path(__file__).resolve().parents[2]
MIRVO_CALC = os.environ["MIRVO_CALC"]


def listed(option):
    run = subprocess.run([MIRVO_CALC, option], capture_output=True, text=True, check=True)
    blocks = run.stdout.strip("\n").split("\n\n")
    return [b.split("\n") for b in blocks]


def test_every_listed_keyword_is_one_the_library_reads():
    blocks = listed("--felter")
    assert len(blocks) > 90
    for lines in blocks:
        assert lines[1].startswith("  ") and lines[2].startswith("  enhet: ") and lines[3].startswith("  verdier: ")
        for name in lines[0].split(", "):
            # An unknown name fails with 200 whatever its value; a known
            # one takes "1" or refuses it as a value.
            try:
                mirvo.Loan(f"{name}=1")
            except mirvo.CalculationError as e:
                assert e.code != 200, name


def test_a_name_left_out_would_be_seen():
    with pytest.raises(mirvo.CalculationError) as caught:
        mirvo.Loan("LBELOPX=1")
    assert caught.value.code == 200


def test_every_listed_result_is_one_the_library_answers():
    blocks = listed("--resultater")
    names = [n for lines in blocks for n in lines[0].split(", ")]
    assert {"TERMBELOP", "EFFRNT", "INFRDTO", "NBPLAN", "12MNDAVDRAG"} <= set(names)
    loan = mirvo.Loan(LBELOP=1000000, RNTSATS=4.5, LOPETID=25, UTBDTO="15.01.2025", RNTMRG=1)
    for name in names:
        ident = name.replace("<plan>", "NBPLAN").replace("<u>", "50")
        try:
            loan.text(ident, 99)
        except mirvo.CalculationError as e:
            assert e.code != 203, name  # 203: unknown result


def test_the_reference_page_and_the_python_kinds_are_up_to_date():
    run = subprocess.run([sys.executable, str(ROOT / "scripts" / "make_reference.py"), "--mirvo-calc", MIRVO_CALC,
                          "--check"], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert "doc/referanse.md" in (ROOT / "README.md").read_text(encoding="utf-8")


@pytest.mark.skipif(not shutil.which("groff"), reason="groff er ikke installert")
@pytest.mark.parametrize("option", ["--felter", "--resultater"])
def test_the_roff_lists_format_without_warnings(option):
    roff = subprocess.run([MIRVO_CALC, option, "--roff"], capture_output=True, check=True).stdout
    page = b'.TH TEST 3\n.SH LISTE\n' + roff
    run = subprocess.run(["groff", "-k", "-ww", "-man", "-Tutf8"], input=page, capture_output=True)
    assert run.returncode == 0 and run.stderr == b"", run.stderr.decode()
    text = re.sub(".\b", "", run.stdout.decode("utf-8"))  # bold as overstrike
    first = listed(option)[0]
    assert first[0].split(", ")[0] in text and first[1].strip() in " ".join(text.split())

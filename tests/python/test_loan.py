"""The calculators of the binding: input, results as Python values,
schedules with named fields, errors with the library's code and text."""

import datetime
import math
import os
import subprocess
import sys

import pytest

import mirvo
from conftest import MONTHLY_360, term_amount

ANNUITIES = [(1000000, 4.5, 25), (500000, 5, 20), (2500000, 3.25, 30), (750000, 6.1, 15), (100000, 0.5, 5)]


@pytest.mark.parametrize("amount,rate,years", ANNUITIES)
def test_annuity_term_amount_and_plan_follow_the_formula(amount, rate, years):
    with mirvo.Loan(LBELOP=amount, RNTSATS=rate, LOPETID=years, **MONTHLY_360) as loan:
        assert loan.result("TERMBELOP") == term_amount(amount, rate, years)
        plan = loan.schedule("NBPLAN", 99)
    opening, terms, total = plan[0], [r for r in plan if r.kode == "T"], plan[-1]
    assert (opening.kode, opening.dato, opening.saldo) == ("D", datetime.date(2025, 1, 15), amount)
    assert len(terms) == 12 * years
    # Month by month: a month's interest on the balance before, in whole
    # kroner (the øre left over are carried on); the payment is interest plus
    # repayment; the balance falls by the repayment.
    balance, month = amount, datetime.date(2025, 2, 15)
    for row in terms:
        assert row.dato == month
        assert row.renter == math.floor(balance * rate / 1200 + 1e-6) or row.renter == math.ceil(balance * rate / 1200)
        assert row.innbetaling == row.renter + row.avdrag
        balance -= row.avdrag
        assert row.saldo == balance
        month = datetime.date(month.year + month.month // 12, month.month % 12 + 1, 15)
    assert balance == 0
    assert total.kode == "S" and total.avdrag == amount
    assert total.innbetaling == sum(r.innbetaling for r in terms)


def test_results_come_as_python_values():
    loan = mirvo.Loan(LBELOP=1000000, RNTSATS=4.5, LOPETID=25, UTBDTO="15.01.2025")
    assert loan.result("EFFRNT") == 4.593
    assert loan.result("INFRDTO") == datetime.date(2050, 1, 15)
    assert loan.result("LBELOP") == 1000000 and isinstance(loan.result("LBELOP"), int)
    paid, interest = loan.result("TOTSUM")  # two columns
    assert paid - interest == 1000000
    assert loan.text("LBELOP", formatted=True) == "1 000 000"
    report = loan.result("NBPLAN", 99)
    assert report.startswith("D;15.01.2025;") and report.count("\nT;") == 300


def test_serial_loan_repays_equal_parts():
    # 1,200,000 over 120 months: 10,000 a month, the first payment adds a
    # month's interest at 5 % (5,000).
    loan = mirvo.Loan(LNTYPE="S", LBELOP=1200000, RNTSATS=5, LOPETID=10, **MONTHLY_360)
    assert loan.result("TERMBELOP") == 10000
    first = loan.schedule("NBPLAN", 99)[1]
    assert (first.avdrag, first.renter, first.innbetaling) == (10000, 5000, 15000)


@pytest.mark.parametrize("fields", [
    {"RNTSATS": 4.5, "UTBDTO": datetime.date(2025, 1, 15)},
    {"RNTSATS": "4,5", "UTBDTO": "15.01.2025"},
    {"RNTSATS": 4.5, "UTBDTO": "2025-01-15"},
])
def test_python_values_are_written_as_the_library_reads_them(fields):
    text = mirvo.Loan("LBELOP=1000000;LOPETID=25;RNTBROEK=360/360", **fields)
    assert text.result("TERMBELOP") == term_amount(1000000, 4.5, 25)


def test_a_value_cannot_smuggle_in_further_pairs():
    for bad in ("1000000;RNTSATS=99", "1000000\nRNTSATS=99", "1\0"):
        with pytest.raises(ValueError, match="kan ikke inneholde"):
            mirvo.Loan(LBELOP=bad)
    with pytest.raises(ValueError):
        mirvo.Loan(**{"LBELOP=1;RNTSATS": 5})
    with pytest.raises(ValueError):
        mirvo.Loan(RNTSATS=math.nan)
    with pytest.raises(TypeError):
        mirvo.Loan(LBELOP=[1])


@pytest.mark.parametrize("make,ident,code,message", [
    (lambda: mirvo.Loan(FOO=1), None, 200, "Ukjent felt!"),
    (lambda: mirvo.Loan(RNTSATS=5, LOPETID=10), "EFFRNT", 113,
     "2 av de 3 parametrene lånebeløp, løpetid og terminbeløp må være angitt!"),
    (lambda: mirvo.Loan(LBELOP=0), None, 100, "Lånebeløp er ikke angitt!"),
    (lambda: mirvo.Loan(LBELOP=100000, LOPETID=5, RNTSATS=5, UTBDTO="15.01.2025"), "XYZ", 203, "Ukjent funksjon!"),
    (lambda: mirvo.FrameworkLoan(ORDRENTESATS=6), "EFFRNT", 101, "Bevilgning er ikke angitt!"),
])
def test_failures_carry_the_librarys_code_and_norwegian_text(make, ident, code, message):
    with pytest.raises(mirvo.CalculationError) as caught:
        make().result(ident, 50)
    assert (caught.value.code, caught.value.message) == (code, message)
    assert message in str(caught.value)


def test_a_calculation_error_sticks_to_the_loan():
    loan = mirvo.Loan(LOPETID=10)
    for _ in range(2):
        with pytest.raises(mirvo.CalculationError) as caught:
            loan.result("TERMBELOP")
        assert caught.value.code == loan.error_code() != 0


def test_long_reports_are_read_whole():
    # 480 monthly rows overflow the first buffers tried; the repayments
    # adding up to the loan show that nothing was cut off.
    loan = mirvo.Loan(LBELOP=5000000, RNTSATS=3, LOPETID=40, UTBDTO="15.01.2025")
    plan = loan.schedule("FORLOP", 99)
    assert len(loan.text("FORLOP", 99)) > 16384
    assert plan[-1].kode == "S"
    assert sum(r.avdrag for r in plan if r.kode == "T") == 5000000


def test_portfolio_adds_up_its_loans_and_keeps_them_alive():
    a = mirvo.Loan(LBELOP=500000, RNTSATS=5, LOPETID=20, **MONTHLY_360)
    b = mirvo.Loan(LBELOP=300000, RNTSATS=3, LOPETID=20, **MONTHLY_360)
    portfolio = mirvo.Portfolio([a, b])
    assert portfolio.result("LBELOP") == 800000
    # Same dates and term lengths: the term amounts add up.
    assert portfolio.result("TERMBELOP") == term_amount(500000, 5, 20) + term_amount(300000, 3, 20)
    plan = portfolio.schedule("NBPLAN", 99)
    assert plan[0].saldo == 800000 and plan[-1].avdrag == 800000
    # 240 merged months: more than fits the buffer a scalar starts with.
    assert portfolio.text("NBPLAN", 99).splitlines()[-1].startswith("S;")
    with pytest.raises(ValueError):
        a.close()
    portfolio.close()
    a.close()
    with pytest.raises(ValueError, match="lukket"):
        a.result("TERMBELOP")
    with pytest.raises(mirvo.CalculationError) as caught:
        mirvo.Portfolio([b]).result("NOSUCH")
    assert caught.value.code == 203


def test_framework_loan_at_half_utilisation():
    # 500,000 drawn at 6 %: 7,500 interest a quarter, 30,000 a year; the
    # effective rate of quarterly interest is 1.015^4 - 1.
    loan = mirvo.FrameworkLoan(ORDBEVILGNING=1000000, ORDRENTESATS=6)
    (row,) = loan.schedule("FORLOP", 50)
    assert (row.utnyttelse, row.utnyttet, row.renter) == (50, 500000, 30000)
    assert loan.result("EFFRNT", 50) == round((1.015 ** 4 - 1) * 100, 3)
    degrees = loan.schedule()
    assert [r.utnyttelse for r in degrees] == list(range(10, 130, 10))
    assert [r.renter for r in degrees] == [u * 600 for u in range(10, 130, 10)]


def test_a_missing_library_is_reported_on_first_use():
    env = dict(os.environ, MIRVO32_LIBRARY="/finnes/ikke/libmirvo32.so.3", PYTHONDONTWRITEBYTECODE="1")
    run = subprocess.run([sys.executable, "-c", "import mirvo\ntry:\n mirvo.Loan()\nexcept ImportError as e:\n print(e)"],
                         env=env, capture_output=True, text=True, check=True)
    assert "Finner ikke beregningsbiblioteket libmirvo32" in run.stdout
    assert "/finnes/ikke/libmirvo32.so.3" in run.stdout


@pytest.mark.parametrize("make,field", [
    (lambda: mirvo.Loan("LBELOP=1000000;RNTSATS=3;LOPETID=10;UTBDTO=15.01.2025\0;AVDRFRIHETY=10"), "UTBDTO"),
    (lambda: mirvo.Loan("LBELOP=1000000\0AVDRFRIHETY=10"), "LBELOP"),
    (lambda: mirvo.Loan("LBELOP=1000000", UTBDTO="15.01.2025\0"), "UTBDTO"),
    (lambda: mirvo.FrameworkLoan("ORDBEVILGNING=1000000\0;ORDRENTESATS=6"), "ORDBEVILGNING"),
])
def test_a_zero_character_is_refused_naming_its_field(make, field):
    # The library reads a zero-terminated text: what follows the zero
    # character would be dropped without a word.
    with pytest.raises(ValueError, match=f"^{field}: .*nulltegn"):
        make()


@pytest.mark.parametrize("make,code,pair", [
    (lambda: mirvo.Loan("LBELOP=1000000;RNTSATS=4,5;FOO=1;LOPETID=25"), 200, "FOO=1"),
    (lambda: mirvo.Loan("LBELOP=1000000;UTBDTO=31.13.2025;LOPETID=25"), 301, "UTBDTO=31.13.2025"),
    (lambda: mirvo.Loan("LBELOP=1000000;RNTSATS=4,5", LNTYPE="Q"), 117, "LNTYPE=Q"),
    (lambda: mirvo.FrameworkLoan("ORDBEVILGNING=1000000;NOSUCH=1;ORDRENTESATS=6"), 100, "NOSUCH=1"),
])
def test_a_refused_input_names_the_pair(make, code, pair):
    with pytest.raises(mirvo.CalculationError) as caught:
        make()
    assert (caught.value.code, caught.value.pair) == (code, pair)
    assert str(caught.value).startswith(pair + ": " + caught.value.message)


def test_schedule_kinds_give_the_terms_alone():
    # 600,000 over 120 months: the terms repay it once; the month, year and
    # total rows repeat the same repayments.
    loan = mirvo.Loan(LNTYPE="S", LBELOP=600000, RNTSATS=5, LOPETID=10, **MONTHLY_360)
    every = loan.schedule("NBPLAN", 99)
    terms = loan.schedule("NBPLAN", 99, kinds=("T",))
    assert terms == [r for r in every if r.kode == "T"]
    assert len(terms) == 120 and all(isinstance(r, mirvo.PlanRow) for r in terms)
    assert sum(r.avdrag for r in terms) == 600000
    assert sum(r.avdrag for r in every if r.kode not in mirvo.SUM_KINDS) == 600000
    assert sum(r.avdrag for r in every) > 600000
    assert {r.kode for r in every} <= set(mirvo.ROW_KINDS)
    assert (every[0].kode, every[0].art) == ("D", mirvo.ROW_KINDS["D"])
    assert terms[0].art == mirvo.ROW_KINDS["T"]
    with pytest.raises(ValueError):
        loan.schedule("NBPLAN", 99, kinds="T")
    with pytest.raises(ValueError):
        loan.schedule("NBPLAN_SR", 99, kinds=("T",))


def test_schedule_frame_has_typed_columns():
    import pandas as pd
    loan = mirvo.Loan(LNTYPE="S", LBELOP=600000, RNTSATS=5, LOPETID=10, **MONTHLY_360)
    frame = loan.schedule_frame("NBPLAN", 99, kinds=("T",))
    assert str(frame["dato"].dtype) == "datetime64[ns]"
    assert all(frame[c].dtype == "int64" for c in ("innbetaling", "renter", "avdrag", "gebyr", "saldo"))
    assert frame["avdrag"].sum() == 600000 and len(frame) == 120
    # 5 % of 600,000 for a month is 2,500; the first due date a month on.
    assert (frame["dato"].iloc[0], frame["renter"].iloc[0]) == (pd.Timestamp(2025, 2, 15), 2500)

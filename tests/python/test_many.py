"""Many loans at once on threads: the same figures as one by one, in order,
and failures where the caller wants them."""

import random

import pytest

import mirvo
from conftest import loan_text, term_amount

# A spread of loans: amounts, rates and terms that differ from loan to loan.
LOANS = [(100000 + 7919 * k, 1 + (k % 37) * 0.25, 5 + k % 26) for k in range(400)]


def test_threads_give_the_figures_of_the_formula_in_the_order_given():
    texts = [loan_text(*loan) for loan in LOANS]
    outcomes = mirvo.calculate_many(texts, ["TERMBELOP", "LBELOP"], workers=4)
    assert [o["TERMBELOP"] for o in outcomes] == [term_amount(*loan) for loan in LOANS]
    assert [o["LBELOP"] for o in outcomes] == [loan[0] for loan in LOANS]


def test_threads_and_one_thread_agree_on_every_result():
    texts = [loan_text(*loan) for loan in LOANS]
    ids = ["TERMBELOP", "EFFRNT", "INFRDTO", "TOTSUM"]
    assert mirvo.calculate_many(texts, ids, workers=4) == mirvo.calculate_many(texts, ids, workers=1)


def test_loans_as_texts_mappings_and_loan_objects():
    fields = {"LBELOP": 250000, "RNTSATS": 4, "LOPETID": 10, "UTBDTO": "15.01.2025", "RNTBROEK": "360/360"}
    loan = mirvo.Loan(**fields)
    outcomes = mirvo.calculate_many([loan_text(250000, 4, 10), fields, loan], "TERMBELOP", workers=2)
    assert outcomes == [{"TERMBELOP": term_amount(250000, 4, 10)}] * 3
    assert loan.result("LBELOP") == 250000  # the caller's loan stays open


def test_one_loan_object_shared_by_all_threads():
    loan = mirvo.Loan(loan_text(300000, 2.5, 12))
    outcomes = mirvo.calculate_many([loan] * 200, ["TERMBELOP", "INFRDTO"], workers=4)
    assert {o["TERMBELOP"] for o in outcomes} == {term_amount(300000, 2.5, 12)}
    assert len({o["INFRDTO"] for o in outcomes}) == 1


@pytest.mark.parametrize("workers", [1, 3])
def test_progress_counts_up_to_every_loan(workers):
    seen = []
    mirvo.calculate_many([loan_text(*loan) for loan in LOANS[:101]], "TERMBELOP", workers,
                         progress=lambda done, total: seen.append((done, total)))
    assert seen[-1] == (101, 101)
    assert [d for d, _ in seen] == sorted(d for d, _ in seen) and len(seen) > 1


def test_a_bad_loan_raises_or_takes_its_place():
    texts = [loan_text(*loan) for loan in LOANS[:50]]
    texts[7] = "LBELOP=100000;FOO=1"
    texts[30] = "RNTSATS=5"
    with pytest.raises(mirvo.CalculationError) as caught:
        mirvo.calculate_many(texts, "TERMBELOP", workers=3)
    assert caught.value.code == 200  # the first bad loan in order
    outcomes = mirvo.calculate_many(texts, "TERMBELOP", workers=3, errors="return")
    assert isinstance(outcomes[7], mirvo.CalculationError) and outcomes[7].message == "Ukjent felt!"
    assert isinstance(outcomes[30], mirvo.CalculationError)
    good = [i for i in range(50) if i not in (7, 30)]
    assert [outcomes[i]["TERMBELOP"] for i in good] == [term_amount(*LOANS[i]) for i in good]


@pytest.mark.parametrize("results,errors", [([], "raise"), ([""], "raise"), ("TERMBELOP", "ignore")])
def test_bad_arguments_are_refused(results, errors):
    with pytest.raises(ValueError):
        mirvo.calculate_many([loan_text(100000, 3, 5)], results, errors=errors)


def _one_by_one(loan, ids):
    try:
        with (mirvo.Loan(loan) if isinstance(loan, str) else mirvo.Loan(**loan)) as own:
            return {r: own.result(r) for r in ids}
    except mirvo.CalculationError as e:
        return e


def _generated(n, seed=43):
    """Varied loans from a fixed seed: texts and mappings, annuities and
    serial loans, terms, dates, fees; every seventh refused by the library
    in another way (an unknown field, a missing amount, a bad date)."""
    rng = random.Random(seed)
    faults = ["FOO=1", "LBELOP=0", "UTBDTO=31.02.2025", "RNTSATS=-5", "LOPETID=0"]
    loans = []
    for k in range(n):
        fields = {"LBELOP": rng.randint(10, 9000) * 1000, "RNTSATS": rng.randint(0, 1500) / 100,
                  "LOPETID": rng.randint(1, 40), "UTBDTO": f"{rng.randint(1, 28):02d}.{rng.randint(1, 12):02d}.2025"}
        if rng.random() < 0.3:
            fields["LNTYPE"] = "S"
        if rng.random() < 0.3:
            fields["PROVISJON"] = rng.randint(0, 90)
        text = ";".join(f"{name}={value}" for name, value in fields.items())
        if k % 7 == 3:
            text += ";" + faults[k // 7 % len(faults)]
        loans.append(text if k % 3 else fields)
    return loans


@pytest.mark.parametrize("ids", [["EFFRNT", "TERMBELOP"], ["TOTSUM", "INFRDTO", "TOTANTTERM", "SNITTRNT1"],
                                 ["TERMBELOP", "NBPLAN"]])
def test_many_gives_what_each_loan_gives_alone(ids):
    loans = _generated(300)
    alone = [_one_by_one(loan, ids) for loan in loans]
    for workers in (1, 2):
        many = mirvo.calculate_many(loans, ids, workers=workers, errors="return")
        assert len(many) == len(loans)
        for loan, got, want in zip(loans, many, alone):
            if isinstance(want, mirvo.CalculationError):
                assert isinstance(got, mirvo.CalculationError), loan
                assert (got.code, got.message, got.pair) == (want.code, want.message, want.pair), loan
            else:
                assert got == want, loan
    assert sum(isinstance(o, mirvo.CalculationError) for o in alone) >= 20  # the faults are there


def test_a_zero_character_is_refused_as_for_one_loan():
    texts = [loan_text(100000, 3, 5), "LBELOP=1000\0;RNTSATS=5"]
    with pytest.raises(ValueError) as many:
        mirvo.calculate_many(texts, "TERMBELOP", workers=1, errors="return")
    with pytest.raises(ValueError) as alone:
        mirvo.Loan(texts[1])
    assert str(many.value) == str(alone.value)

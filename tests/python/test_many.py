"""Many loans at once on threads: the same figures as one by one, in order,
and failures where the caller wants them."""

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

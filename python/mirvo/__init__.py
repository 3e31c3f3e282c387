"""Mirvo: loan calculation for Norwegian banks, in Python.

A binding over the C interface of libmirvo32 (ctypes, no compiled part)::

    import mirvo
    loan = mirvo.Loan(LBELOP=1000000, RNTSATS=4.5, LOPETID=25, UTBDTO="15.01.2025")
    loan.result("EFFRNT")            # 4.593
    loan.schedule(kinds=("T",))      # the payment plan's terms, typed rows
    mirvo.calculate_many(texts, ["TERMBELOP", "EFFRNT"])

Failures raise mirvo.CalculationError with the library's code and Norwegian
message. ``mirvo.dask`` calculates the loans of a Dask DataFrame on a cluster.
"""

from ._calculators import CalculationError, FrameworkLoan, Loan, Portfolio, loan_error_text
from ._many import calculate_many
from ._values import ROW_KINDS, ROW_KINDS_EN, SUM_KINDS, PlanRow, Value

__all__ = ["CalculationError", "FrameworkLoan", "Loan", "PlanRow", "Portfolio", "ROW_KINDS", "ROW_KINDS_EN",
           "SUM_KINDS", "Value", "calculate_many", "loan_error_text"]
__version__ = "3.0"

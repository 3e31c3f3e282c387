"""Mistakes the binding's types catch: mypy must report each line marked
"error" (the test counts them), and nothing else."""

import datetime

import mirvo

loan = mirvo.Loan(LBELOP=1000000, RNTSATS=4.5, LOPETID=25, UTBDTO="15.01.2025")
rate_as_int: int = loan.result("EFFRNT")  # error: a rate is a float
date_as_int: int = loan.result("INFRDTO")  # error: a date is no number
amount_as_date: datetime.date = loan.result("TERMBELOP")  # error: an amount is no date
row = loan.schedule(kinds=("T",))[0]
kind_as_int: int = row.kode  # error: the kind is a letter

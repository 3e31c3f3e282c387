"""How a data team's code uses the binding's types; mypy checks it (it is
not run). Every assignment below type-checks only because result() is typed
per identifier and schedule rows have typed fields."""

import datetime

import mirvo

loan = mirvo.Loan(LBELOP=1000000, RNTSATS=4.5, LOPETID=25, UTBDTO="15.01.2025")
term_amount: int = loan.result("TERMBELOP")
paid: int = loan.result("TSUMINNB") + loan.result("TSUMGB")
terms: int = loan.result("TOTANTTERM")
rate: float = loan.result("EFFRNT")
end: datetime.date = loan.result("INFRDTO")
term_text: str = loan.result("LOPETID")
plan_text: str = loan.result("NBPLAN", 99)

rows: list[mirvo.PlanRow] = loan.schedule("NBPLAN", 99, kinds=("T",))
interest: int = sum(r.renter for r in rows)
first_due: datetime.date = rows[0].dato
kind: str = rows[0].art

portfolio = mirvo.Portfolio([loan])
total: int = portfolio.result("LBELOP")

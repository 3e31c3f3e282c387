"""Shared figures of the binding's tests: loans whose results are worked out
by hand or by the closed annuity formula."""

import math

# A day count of 360 days a year makes every month's interest exactly
# balance * rate / 12, so the annuity formula holds term by term.
MONTHLY_360 = {"UTBDTO": "15.01.2025", "RNTBROEK": "360/360"}


def annuity(amount: float, rate: float, years: int) -> float:
    """The term amount of a monthly annuity by the closed formula."""
    i = rate / 1200
    return amount * i / (1 - (1 + i) ** -(12 * years))


def term_amount(amount: float, rate: float, years: int) -> int:
    """The formula's term amount rounded up to whole kroner, as a loan's
    term amount is by default."""
    return math.ceil(annuity(amount, rate, years) - 1e-9)


def loan_text(amount: float, rate: float, years: int) -> str:
    return f"LBELOP={amount};RNTSATS={rate};LOPETID={years};UTBDTO=15.01.2025;RNTBROEK=360/360"

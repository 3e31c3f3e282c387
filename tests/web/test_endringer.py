"""Change rows on the calculator page ("Endringer", as the adviser's window
of that name): added and removed by keyboard, each field checked by its
mask, and the plan they give equal to the library's for the same change
lines, with the figures worked out by hand where a change makes them plain."""

import datetime as dt
import time

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

from conftest import by_id, calc, requests_sent, settle
from test_kalkulator import MINI_VIEW, PLAN_TITLES, fill, input_text, key_figures, library_plan, open_page, plan_rows

BASE = {"LBELOP": "2000000", "RNTSATS": "5,25", "LOPETIDY": "25", "UTBDTO": "14122026", "FORFDTO": "14012027"}
AMOUNT = 2_000_000


def rows(driver):
    return driver.find_elements(By.CSS_SELECTOR, "fieldset.endringsrad")


def add_row(driver, date, field, value):
    """A change row as a customer adds one: the button, then the date,
    what to change and the new value, in the row's own controls."""
    by_id(driver, "ny-endring").click()
    row = rows(driver)[-1]
    date_box = row.find_element(By.CSS_SELECTOR, ".endringsdato input")
    assert driver.switch_to.active_element == date_box  # the new row's date has the focus
    date_box.send_keys(Keys.CONTROL, "a", Keys.NULL, date)
    Select(row.find_element(By.CSS_SELECTOR, ".endringsvalg select")).select_by_value(field)
    value_control(row).send_keys(Keys.CONTROL, "a", Keys.NULL, value)
    settle(driver)
    return row


def value_control(row):
    return row.find_element(By.CSS_SELECTOR, ".endringsverdi input, .endringsverdi select")


def change_text(changes):
    """The change lines in date order, as the library takes them."""
    ordered = sorted(changes, key=lambda c: dt.datetime.strptime(c[0], "%d%m%Y"))
    return "".join(f"ENDRDTO={d[:2]}.{d[2:4]}.{d[4:]};{f}={v};" for d, f, v in ordered)


def page_plan(driver):
    titles, body = plan_rows(driver)
    assert titles == PLAN_TITLES
    return body


def number(text):
    return int(text.replace(" ", "").replace("\u00a0", "") or 0)


def day(text):
    return dt.datetime.strptime(text, "%d.%m.%Y").date()


def terms(body):
    """The ordinary terms (due on the 14th), not extra payments."""
    return [r for r in body if r[0] == "Innbetaling" and day(r[1]).day == 14]


def check_rate_change(body):
    """From 14.03.2027 every term's interest is the balance before it at
    6.5 % a year for its days (actual/365), to the krone."""
    t = terms(body)
    previous = {day(r[1]): number(r[6]) for r in t}
    dates = sorted(previous)
    for before, after in zip(dates, dates[1:]):
        if before < dt.date(2027, 3, 14) or after.year > 2027:
            continue
        row = next(r for r in t if day(r[1]) == after)
        expected = previous[before] * 0.065 * (after - before).days / 365
        assert abs(number(row[3]) - expected) <= 1, (row, expected)


def check_extra_payment(body):
    """The extra payment of 50 000 on 20.03.2027 is its own row: all of it
    repayment, the balance 50 000 lower."""
    i = next(i for i, r in enumerate(body) if r[1] == "20.03.2027")
    row = body[i]
    assert number(row[2]) == number(row[4]) == 50_000 and number(row[3]) == 0
    before = next(r for r in reversed(body[:i]) if r[0] == "Innbetaling")
    assert number(before[6]) - number(row[6]) == 50_000


def check_new_fee(body):
    """The term fee is 50 until the change of 01.06.2028 and 75 after it."""
    for r in terms(body):
        assert number(r[5]) == (75 if day(r[1]) > dt.date(2028, 6, 1) else 50), r


# Change rows as typed (date, field, value), in the order typed, and a
# check worked out without the library.
CHANGES = [
    pytest.param([("14032027", "RNTSATS", "6,5")], check_rate_change, id="ny-rente"),
    pytest.param([("01062028", "PROVISJON", "75"), ("20032027", "XORDINB", "50000")],
                 lambda b: (check_extra_payment(b), check_new_fee(b)), id="gebyr-og-ekstra-i-feil-rekkefolge"),
]


@pytest.mark.parametrize("changes,by_hand", CHANGES)
def test_change_rows_change_the_plan_as_the_library_says(server, browser, changes, by_hand):
    open_page(browser, server, 1)
    fill(browser, BASE)
    for date, field, value in changes:
        add_row(browser, date, field, value)
    loan = input_text(1, BASE) + change_text(changes)

    # The key figures and the full course are the library's for the same
    # change lines.
    figures = dict(key_figures(browser))
    assert set(MINI_VIEW) <= set(figures)
    expected = calc(loan, *figures)
    for fid, text in figures.items():
        assert text == expected[fid] + (" %" if fid in ("EFFRNT", "SNITTRNT1") else ""), fid
    by_id(browser, "detalj-full").click()
    settle(browser)
    body = page_plan(browser)
    assert body == library_plan(loan, 99)
    by_hand(body)
    # Repaid over the course is the amount lent, extra payments included:
    # in the total and, to the rounding of each row's krone, in the rows.
    total = next(r for r in body if r[0] == "Totalsum")
    assert number(total[4]) == AMOUNT
    assert sum(number(r[4]) for r in body if r[0] == "Innbetaling") == pytest.approx(AMOUNT, abs=len(body))

    # Removing the rows gives the loan without changes back.
    while rows(browser):
        rows(browser)[0].find_element(By.CSS_SELECTOR, "button.fjern").click()
    settle(browser)
    assert page_plan(browser) == library_plan(input_text(1, BASE), 99)


# A wrong text in a change row: its message beside the control, the control
# marked, and no request. The row changes the field, to the value, and then
# the keys go to its date or its value.
WRONG = [
    ("date", "RNTSATS", "6,25", [Keys.CONTROL + "a", "31022028"], "«31.02.2028» er ikke en gyldig dato."),
    ("date", "RNTSATS", "6,25", [Keys.CONTROL + "a", "1503"], "Skriv datoen som DD.MM.ÅÅÅÅ."),
    ("value", "RNTSATS", "6,25", [Keys.END, "7"], "Høyst 2 desimaler."),
    ("value", "RNTSATS", "6,25", [Keys.END, ","], "Tallet har allerede et desimalkomma."),
    ("value", "XORDINB", "10000", [Keys.END, "x"], "Tegnet «x» passer ikke her. Bare sifre er tillatt."),
    ("value", "TERMBELOP", "15000", [Keys.HOME, "-"], "Tegnet «-» passer ikke her. Bare sifre er tillatt."),
]


@pytest.mark.parametrize("where,field,value,keys,message", WRONG, ids=[f"{w[1]}-{w[4][:12]}" for w in WRONG])
def test_wrong_value_in_a_change_row_shows_its_message_and_sends_nothing(server, browser, where, field, value,
                                                                         keys, message):
    open_page(browser, server, 1)
    fill(browser, BASE)
    row = add_row(browser, "14032027", field, value)
    before = by_id(browser, "nokkeltall").text
    requests_sent(browser, "/api/")
    box = row.find_element(By.CSS_SELECTOR, ".endringsdato input") if where == "date" else value_control(row)
    for k in keys:
        box.send_keys(k)
    time.sleep(1.0)  # well past the wait after typing
    assert requests_sent(browser, "/api/") == []
    shown = row.find_element(By.CSS_SELECTOR, f'#{box.get_attribute("aria-describedby").split()[-1]}')
    assert shown.text == message
    assert "melding" in shown.get_attribute("class")
    assert box.get_attribute("aria-invalid") == "true"
    assert by_id(browser, "nokkeltall").text == before
    # Put right, it is calculated again, with the row.
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys("14032027" if where == "date" else value)
    settle(browser)
    assert shown.text == ""
    assert requests_sent(browser, "/api/")
    loan = input_text(1, BASE) + change_text([("14032027", field, value)])
    assert dict(key_figures(browser))["TSUMINNB"] == calc(loan, "TSUMINNB")["TSUMINNB"]


@pytest.mark.parametrize("action", ["value", "submit"])
def test_a_row_without_its_date_is_not_calculated(server, browser, action):
    """A new row's date is empty: its message shows once the customer types
    its value or asks for the result, and nothing is sent."""
    open_page(browser, server, 1)
    fill(browser, BASE)
    requests_sent(browser, "/api/")
    by_id(browser, "ny-endring").click()
    row = rows(browser)[0]
    message = row.find_element(By.CSS_SELECTOR, ".endringsdato .melding")
    assert message.text == ""  # not before the customer has had a chance
    if action == "value":
        value_control(row).send_keys(Keys.CONTROL, "a")
        value_control(row).send_keys("7")
    else:
        by_id(browser, "vis-resultat").click()
    time.sleep(1.0)
    assert requests_sent(browser, "/api/") == []
    assert message.text == "Skriv endringsdatoen."
    assert by_id(browser, "status").text == "Rett feltet som er merket, så regner vi ut lånet."


def test_keyboard_alone_adds_fills_and_removes_a_change_row(server, browser):
    open_page(browser, server, 1)
    fill(browser, BASE)
    active = lambda: browser.switch_to.active_element
    browser.execute_script("document.getElementById('produkt').focus()")
    for _ in range(40):
        active().send_keys(Keys.TAB)
        if active().get_attribute("id") == "ny-endring":
            break
    assert active().get_attribute("id") == "ny-endring"
    active().send_keys(Keys.ENTER)
    active().send_keys("01022028")                # the new row's date has the focus
    active().send_keys(Keys.TAB)                  # what to change: the extra payment
    assert active().tag_name == "select"
    active().send_keys("Ekstra")                  # typed, the choice that starts so
    assert active().get_attribute("value") == "XORDINB"
    active().send_keys(Keys.TAB)
    active().send_keys("250000")
    settle(browser)
    loan = input_text(1, BASE) + "ENDRDTO=01.02.2028;XORDINB=250000;"
    assert dict(key_figures(browser))["INFRDTO"] == calc(loan, "INFRDTO")["INFRDTO"]
    active().send_keys(Keys.TAB)
    assert active().get_attribute("aria-label") == "Fjern endring 1"
    assert browser.execute_script("return getComputedStyle(arguments[0]).outlineStyle", active()) != "none"
    active().send_keys(Keys.ENTER)
    settle(browser)
    assert rows(browser) == []
    assert active().get_attribute("id") == "ny-endring"
    assert dict(key_figures(browser))["INFRDTO"] == calc(input_text(1, BASE), "INFRDTO")["INFRDTO"]


def test_comparison_keeps_the_change_rows(server, browser):
    """"Sammenlign" puts a serial loan with the same change rows beside it."""
    open_page(browser, server, 1)
    fill(browser, BASE)
    add_row(browser, "14032027", "RNTSATS", "6,5")
    by_id(browser, "sammenlign").click()
    settle(browser)
    table = browser.execute_script("""
        return [...document.querySelectorAll('#sammenlign-tabell tbody tr')]
            .map(r => [...r.cells].map(c => c.textContent));""")
    loan = input_text(1, BASE) + change_text([("14032027", "RNTSATS", "6,5")])
    serial = loan.replace("LNTYPE=ANNUITET", "LNTYPE=SERIE")
    assert ["Sum renter", calc(loan, "TSUMRNT")["TSUMRNT"], calc(serial, "TSUMRNT")["TSUMRNT"]] in table

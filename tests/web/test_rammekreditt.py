"""A framework credit on the calculator page: its windows' fields, and the
effective-rate report of the adviser's screen (one row per utilisation
degree) equal to the library's, with the amounts worked out by hand."""

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from conftest import by_id, calc, settle, start_browser, wait_for
from test_kalkulator import fill, input_text

FRAMEWORK = 4
COLUMNS = ["Utn.grad", "Uttak", "Etabl.omk", "Provisjon", "Renter", "Utn.prov", "Eff.rnt m/etabl.gb", "u/etabl.gbr"]


def open_framework(driver, server):
    driver.get(f"{server.url}/kalkulator?produkt={FRAMEWORK}")
    wait_for(driver, lambda d: d.execute_script(
        "return document.querySelectorAll('#rapport tbody tr').length > 0"), message="ingen rapport")


def report(driver):
    return driver.execute_script("""
        const t = document.getElementById('rapport');
        return [[...t.tHead.rows[0].cells].map(c => c.textContent),
                [...t.tBodies[0].rows].map(r => [...r.cells].map(c => c.textContent))];""")


def krone(text):
    return int(text.replace(" ", "").replace("\u00a0", ""))


def by_hand(grants, rates, overdraft_rate, commission_per_year, degrees):
    """Utilised amount and a year's interest for each degree, drawn on the
    tranches in order and above the limit as overdraft; the establishment
    cost and twelve monthly account fees as the product has them."""
    limit = sum(grants)
    out = []
    for u in degrees:
        used = limit * u // 100
        left, interest = min(used, limit), 0
        for grant, rate in zip(grants, rates):
            drawn = min(left, grant)
            interest += drawn * rate / 100
            left -= drawn
        interest += max(0, used - limit) * overdraft_rate / 100
        out.append([u, used, 1500 + 12 * 75, commission_per_year, round(interest), 0])
    return out


# Typed values (the rest are the product's defaults) and the same credit
# worked out by hand.
CREDITS = [
    pytest.param({}, by_hand([500_000], [8.9], 0, 0, [25, 50, 75, 100]), id="standard"),
    # 0.5 % of 500 000 a quarter, four quarters; a second tranche at 10 %;
    # 15 % on what is drawn above the limit at 120 %.
    pytest.param({"ORDPROVISJON": "0,5", "TILLBEVILGNING": "200000", "TILLRENTESATS": "10",
                  "OVERTRRENTE": "15", "UTNGRAD3": "120"},
                 by_hand([500_000, 200_000], [8.9, 10], 15, 10_000, [25, 50, 75, 120]), id="tranjer-og-overtrekk"),
]


@pytest.mark.parametrize("typed,expected", CREDITS)
def test_framework_credit_report_is_the_librarys(server, browser, typed, expected):
    open_framework(browser, server)
    # Only a credit's own parts: no plan, chart, comparison or CSV.
    for hidden in ("plan-kort", "diagram-kort", "sammenlign-kort", "last-csv", "priseksempel"):
        assert not by_id(browser, hidden).is_displayed(), hidden
    assert by_id(browser, "last-pdf").is_displayed()
    # Every window of the adviser's frame, under its title.
    titles = [e.get_attribute("textContent") for e in browser.find_elements(By.CSS_SELECTOR, "#felter summary")]
    assert titles == ["Tilleggsbevilgning", "Tilleggsbevilgning 2", "Utnyttelsesprovisjon", "Trapperente",
                      "Overtrekk", "Kontohold", "Beregn for utnyttelsesgrader"]
    if typed:
        fill(browser, typed)
    settle(browser)
    head, rows = report(browser)
    assert head == COLUMNS
    # On a desktop's width every column is shown, as on the adviser's screen.
    assert all(th.is_displayed() for th in browser.find_elements(By.CSS_SELECTOR, "#rapport thead th"))
    assert not by_id(browser, "rapport-kolonner").is_displayed()

    credit = input_text(FRAMEWORK, typed)
    library = calc(credit, "FORLOPA", framework=True)
    assert rows == [line.split(";") for line in library["FORLOPA"].split("\n")]

    for shown, want in zip(rows, expected, strict=True):
        assert [krone(c) for c in shown[:6]] == want, shown
    # The two rates by a second route: the library's rate at each degree.
    ids = [f"EFFRNTETB{n}" for n in range(len(rows))] + [f"EFFRNT{n}" for n in range(len(rows))]
    rates = calc(credit, *ids, framework=True)
    for n, shown in enumerate(rows):
        assert shown[6:] == [rates[f"EFFRNTETB{n}"], rates[f"EFFRNT{n}"]], n
    # With the establishment cost the rate is the higher one.
    assert all(float(r[6].replace(",", ".")) > float(r[7].replace(",", ".")) for r in rows)


def test_phone_shows_the_small_view_and_all_columns_on_request(server, workdir):
    """At 360 px the columns of the adviser's small view; the button shows
    the rest, and says so to a screen reader."""
    driver = start_browser(workdir / "ramme-telefon", width=360, height=800)
    try:
        open_framework(driver, server)
        shown = lambda: [th.text for th in driver.find_elements(By.CSS_SELECTOR, "#rapport thead th") if th.is_displayed()]
        assert shown() == ["Utn.grad", "Uttak", "Eff.rnt m/etabl.gb", "u/etabl.gbr"]
        button = by_id(driver, "rapport-kolonner")
        assert button.get_attribute("aria-expanded") == "false"
        button.send_keys(Keys.ENTER)
        assert [t.replace("\n", " ") for t in shown()] == COLUMNS
        assert button.get_attribute("aria-expanded") == "true"
        # The whole report fits the phone's width or scrolls in its own frame.
        assert driver.execute_script("return document.documentElement.scrollWidth") <= 360
    finally:
        driver.quit()


def test_keyboard_alone_fills_a_framework_credit(server, browser):
    """Tab reaches every window's title; Enter opens one; the figures follow."""
    open_framework(browser, server)
    active = lambda: browser.switch_to.active_element
    browser.execute_script("document.getElementById('produkt').focus()")
    for _ in range(40):
        active().send_keys(Keys.TAB)
        if active().tag_name == "summary" and active().text == "Tilleggsbevilgning":
            break
    assert active().text == "Tilleggsbevilgning"
    active().send_keys(Keys.ENTER)
    active().send_keys(Keys.TAB)
    assert active().get_attribute("name") == "TILLBEVILGNING"
    active().send_keys("300000")
    for _ in range(40):
        active().send_keys(Keys.TAB)
        if active().get_attribute("id") == "vis-resultat":
            break
    active().send_keys(Keys.ENTER)
    settle(browser)
    assert active().get_attribute("id") == "resultat"
    head, rows = report(browser)
    library = calc(input_text(FRAMEWORK, {"TILLBEVILGNING": "300000"}), "FORLOPA", framework=True)["FORLOPA"]
    assert rows == [line.split(";") for line in library.split("\n")]
    assert rows[-1][1] == "800 000"  # all of both grants at 100 %

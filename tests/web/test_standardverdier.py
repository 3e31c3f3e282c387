"""Defaults that depend on the day: a new loan's payout date is today's and
its first due date a month on, in the product list and on the page, also
for a server that has been running since yesterday. The server runs here
under libfaketime, its clock set by the test."""

import datetime as dt
import glob
import json
import os
import urllib.request

from conftest import Server, start_browser, wait_for
from test_kalkulator import control

FAKETIME = sorted(glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1"))


def date_defaults(url):
    """The payout date and first due date a new loan of each installment
    product starts with."""
    with urllib.request.urlopen(url + "/api/v1/produkter", timeout=30) as answer:
        products = json.load(answer)["produkter"]
    out = set()
    for p in products:
        if p["gruppe"] != "nedbetalingslaan":
            continue
        fields = {f["id"]: f["standardverdi"] for w in p["vinduer"] if not w["endringer"] for f in w["felter"]}
        out.add((fields["UTBDTO"], fields["FORFDTO"]))
    assert len(out) == 1, out
    return out.pop()


def norwegian(d):
    return d.strftime("%d.%m.%Y")


def test_payout_date_default_is_today(server):
    before = dt.date.today()
    payout, first_due = date_defaults(server.url)
    after = dt.date.today()
    assert payout in (norwegian(before), norwegian(after))


def test_defaults_follow_the_day_past_midnight(workdir):
    assert FAKETIME, "libfaketime mangler (Debian-pakken faketime)"
    folder = workdir / "midnatt"
    folder.mkdir()
    # The server's clock reads this file at every call; its timers keep the
    # real monotonic clock. Under AddressSanitizer the preloaded library
    # comes before the sanitizer's runtime.
    clock = folder / "klokke"
    clock.write_text("2027-03-14 23:59:59\n")
    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    env = {**os.environ, "LD_PRELOAD": FAKETIME[0], "FAKETIME_TIMESTAMP_FILE": str(clock),
           "FAKETIME_NO_CACHE": "1", "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC", "ASAN_OPTIONS": asan}
    server = Server(os.environ["MIRVO_WEB"], folder, env=env)
    driver = None
    try:
        # The evening before: today's date, and the same day a month on.
        assert date_defaults(server.url) == ("14.03.2027", "14.04.2027")
        # Past midnight, without a restart: the new day's.
        clock.write_text("2027-03-15 00:00:01\n")
        assert date_defaults(server.url) == ("15.03.2027", "15.04.2027")
        # The page a customer opens now starts from them.
        driver = start_browser(folder / "side")
        driver.get(server.url + "/kalkulator?produkt=1")
        wait_for(driver, lambda d: d.execute_script("return document.querySelectorAll('#nokkeltall dd').length > 0"))
        assert control(driver, "UTBDTO").get_attribute("value") == "15.03.2027"
        assert control(driver, "FORFDTO").get_attribute("value") == "15.04.2027"
        # A clock set back gives that day's date too.
        clock.write_text("2027-01-31 12:00:00\n")
        assert date_defaults(server.url)[0] == "31.01.2027"
    finally:
        if driver:
            driver.quit()
        server.stop()

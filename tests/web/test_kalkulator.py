"""The calculator page as a customer uses it, in Chromium against the real
server; every figure checked against mirvo-calc for the same loan."""

import base64
import json
import os
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ET
from decimal import ROUND_HALF_UP, Decimal
from pathlib import Path

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

from conftest import by_id, calc, requests_sent, settle, start_browser, wait_for

CONFIG = os.environ.get("MIRVO_CONFIG", str(Path(__file__).parents[2] / "data" / "Configurations.xml"))

# Loans a customer types in: product, then field values as typed (dates as
# their eight digits; the mask puts the points in).
LOANS = [
    pytest.param(1, {"LBELOP": "2000000", "RNTSATS": "5,25", "LOPETIDY": "25",
                     "UTBDTO": "14122026", "FORFDTO": "14012027"}, id="annuitet"),
    pytest.param(2, {"LBELOP": "1500000", "RNTSATS": "4,9", "LOPETIDY": "20",
                     "UTBDTO": "01032027", "FORFDTO": "01042027"}, id="serie"),
    pytest.param(3, {"LBELOP": "850000", "RNTSATS": "6,1", "LOPETIDY": "10", "AVDRFRIHETM": "12",
                     "TERMPRAAR": "4", "UTBDTO": "15062027", "FORFDTO": "15092027"}, id="avdragsfri-kvartal"),
]

PLAN_TITLES = ["Beskr.", "Dato", "Innbetalt", "Renter", "Avdrag", "Gebyr", "Restgjeld"]


# ---- the loan as the test sees it ------------------------------------------------------

def product_fields(product_id):
    """(window type, id, kind, default) of every calculation field of a
    product, in window order, read from the shipped configuration."""
    root = ET.parse(CONFIG).getroot()
    product = next(p for p in root.findall("Produkt") if p.get("ID") == str(product_id))
    fields = []
    for window in product.find("InputOppsettListe"):
        for alt in window.iter("Alt"):
            if alt.findtext("IsDLLCalcField") == "True":
                fields.append((window.get("Type"), alt.get("ID"), alt.findtext("Kind"),
                               alt.findtext("DefaultValue") or ""))
    return fields


def typed_value(field_id, text):
    if field_id in ("UTBDTO", "FORFDTO"):
        return f"{text[:2]}.{text[2:4]}.{text[4:]}"
    return text


def input_text(product_id, typed):
    """The library's input text of the loan: every calculation field of the
    ordinary windows with its value, defaults where nothing was typed."""
    parts = []
    for window_type, field_id, kind, default in product_fields(product_id):
        if window_type == "ChangesArr":
            continue
        value = typed_value(field_id, typed[field_id]) if field_id in typed else default
        if value != "":
            parts.append(f"{field_id}={value};")
    return "".join(parts)


# ---- the page -------------------------------------------------------------------------------

def open_page(driver, server, product_id, extra=""):
    driver.get(f"{server.url}/kalkulator?produkt={product_id}{extra}")
    wait_for(driver, lambda d: d.execute_script(
        "return document.querySelectorAll('#nokkeltall dd').length > 0"), message="ingen nøkkeltall")


def control(driver, field_id, root="#felter"):
    return driver.find_element(By.CSS_SELECTOR, f'{root} [data-felt="{field_id}"] input, '
                                                f'{root} [data-felt="{field_id}"] select')


def fill(driver, typed):
    for field_id, text in typed.items():
        c = control(driver, field_id)
        if c.tag_name == "select":
            Select(c).select_by_value(text)
        else:
            # A field behind "Flere valg" (or a window's title): opened
            # first, as a customer would (a closed part's controls count
            # as displayed but take no keys).
            driver.execute_script("const d = arguments[0].closest('details'); if (d) d.open = true", c)
            # Select all, delete, type: one call (NULL lets go of CONTROL).
            c.send_keys(Keys.CONTROL, "a", Keys.NULL, Keys.BACKSPACE, text)
    settle(driver)


def key_figures(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('#nokkeltall dd')].map(e => [e.dataset.id, e.textContent])")


def plan_rows(driver):
    return driver.execute_script("""
        const t = document.getElementById('plan');
        return [[...t.tHead.rows[0].cells].map(c => c.textContent),
                [...t.tBodies[0].rows].map(r => [...r.cells].map(c => c.textContent))];""")


def library_plan(loan, level):
    """The plan as the adviser's grid shows it: the library's formatted
    lines, change rows without a payment left out."""
    rows = [line.split(";") for line in calc(loan, "FORLOPv30", param=level)["FORLOPv30"].split("\n")]
    return [r for r in rows if not (r[0].startswith("E") and r[2].replace(" ", "") in ("0", ""))]


MINI_VIEW = ["EFFRNT", "TERMBELOP3", "INNBET2", "INFRDTO", "LOPETID", "TSUMINNB", "TSUMRNT", "TSUMGB"]


@pytest.mark.parametrize("product_id,typed", LOANS)
def test_figures_price_example_plan_and_chart_are_the_librarys(server, browser, product_id, typed):
    open_page(browser, server, product_id)
    fill(browser, typed)
    loan = input_text(product_id, typed)

    # The typed number is shown grouped, as the adviser's field shows it.
    shown = control(browser, "LBELOP").get_attribute("value")
    assert shown == calc(loan, "LBELOP")["LBELOP"]

    figures = dict(key_figures(browser))
    assert set(MINI_VIEW) <= set(figures), figures
    expected = calc(loan, *figures)
    for fid, text in figures.items():
        want = expected[fid] + (" %" if fid in ("EFFRNT", "SNITTRNT1") else "")
        assert text == want, fid

    # The price example: effective rate, credit amount, term, cost and
    # total from the library's own figures (cost = total less credit).
    raw = calc(loan, "EFFRNT", "NETTOLBELOP", "TSUMINNB", formatted=False)
    credit, paid = float(raw["NETTOLBELOP"]), float(raw["TSUMINNB"].replace(",", "."))
    effrnt = Decimal(raw["EFFRNT"].replace(",", ".")).quantize(Decimal("0.01"), ROUND_HALF_UP)
    years = int(typed["LOPETIDY"])
    grp = lambda v: f"{round(v):,}".replace(",", " ")
    assert by_id(browser, "priseksempel").text == (
        "Eff. rente " + str(effrnt).replace(".", ",") + f" %, {grp(credit)} o/ {years} år. "
        f"Kost: {grp(paid - credit)}. Totalt: {grp(paid)}.")
    amount = float(calc(loan, "LBELOP", formatted=False)["LBELOP"])

    # The plan at each of the desktop's three levels of detail.
    for choice, level in (("detalj-full", 99), ("detalj-aar", 0), ("detalj-fra", 3)):
        if choice == "detalj-fra":
            box = by_id(browser, "detalj-aarsskifte")
            box.send_keys(Keys.CONTROL, "a")
            box.send_keys("3")
        by_id(browser, choice).click()
        settle(browser)
        titles, rows = plan_rows(browser)
        assert titles == PLAN_TITLES
        assert rows == library_plan(loan, level), choice

    # The chart's bars and line are the plan's yearly sums.
    chart = browser.execute_script("""
        const c = Chart.getChart(document.getElementById('forlopsdiagram'));
        return {labels: c.data.labels, sets: c.data.datasets.map(d => [d.label, d.data])};""")
    sums = [r.split(";") for r in calc(loan, "FORLOPv30", param=0, formatted=False)["FORLOPv30"].split("\n")]
    sums = [r for r in sums if r[0] == "A"]
    sets = dict(chart["sets"])
    assert chart["labels"] == [r[1][-4:] for r in sums]
    assert sets["Renter"] == [float(r[3]) for r in sums]
    assert sets["Avdrag"] == [float(r[4]) for r in sums]
    assert sets["Restgjeld"] == [float(r[6]) for r in sums]
    # Repaid over the years is the amount lent.
    assert sum(sets["Avdrag"]) == pytest.approx(amount)


# A wrong value: its message beside the field, the field marked, and no
# request to the server.
WRONG = [
    ("LBELOP", [Keys.END, "x"], "Tegnet «x» passer ikke her. Bare sifre er tillatt."),
    ("LBELOP", [Keys.HOME, "-"], "Tegnet «-» passer ikke her. Bare sifre er tillatt."),
    ("RNTSATS", [Keys.END, ","], "Tallet har allerede et desimalkomma."),
    ("RNTSATS", [Keys.END, "7"], "Høyst 2 desimaler."),
    ("LOPETIDY", [Keys.END, "0"], "Høyst 2 tegn."),
    ("UTBDTO", [Keys.CONTROL + "a", "31022027"], "«31.02.2027» er ikke en gyldig dato."),
    ("FORFDTO", [Keys.CONTROL + "a", "1503"], "Skriv datoen som DD.MM.ÅÅÅÅ."),
]


@pytest.mark.parametrize("field_id,keys,message", WRONG, ids=[f"{w[0]}-{w[2][:12]}" for w in WRONG])
def test_wrong_value_shows_its_message_and_sends_nothing(server, browser, field_id, keys, message):
    open_page(browser, server, 1)
    fill(browser, {"UTBDTO": "14122026", "FORFDTO": "14012027"})
    before = by_id(browser, "nokkeltall").text
    requests_sent(browser, "/api/")
    c = control(browser, field_id)
    for k in keys:
        c.send_keys(k)
    time.sleep(1.0)  # well past the wait after typing
    assert requests_sent(browser, "/api/") == []
    box = browser.find_element(By.CSS_SELECTOR, f'[data-felt="{field_id}"] .melding')
    assert box.text == message
    # The message is read out with the field.
    assert box.get_attribute("id") in c.get_attribute("aria-describedby").split()
    assert by_id(browser, "nokkeltall").text == before
    # Put right, it is calculated again.
    if c.get_attribute("aria-invalid") == "true":
        c.send_keys(Keys.CONTROL, "a")
        c.send_keys({"UTBDTO": "14122026", "FORFDTO": "14012027"}.get(field_id, "1"))
        settle(browser)
        assert box.text == ""
        assert requests_sent(browser, "/api/")


def test_downloads_are_the_report_and_the_export(server, browser):
    typed = dict(LOANS[0].values[1])
    open_page(browser, server, 1)
    fill(browser, typed)
    loan = input_text(1, typed)
    figures = calc(loan, "TERMBELOP3", "TSUMRNT", "TSUMINNB", "INFRDTO")

    by_id(browser, "last-pdf").click()
    pdf = wait_for(browser, lambda d: next(iter(d.nedlastet.glob("*.pdf")), None))
    wait_for(browser, lambda d: not list(d.nedlastet.glob("*.crdownload")))
    assert pdf.read_bytes().startswith(b"%PDF-")
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", "-layout", str(pdf), "-"],
                          capture_output=True, text=True, check=True).stdout
    for fid, value in figures.items():
        assert value in text, fid

    by_id(browser, "last-csv").click()
    csv = wait_for(browser, lambda d: next(iter(d.nedlastet.glob("*.csv")), None))
    wait_for(browser, lambda d: not list(d.nedlastet.glob("*.crdownload")))
    lines = csv.read_bytes().decode("cp1252").split("\r\n")
    assert lines[-1] == ""
    # The export of the plan on screen: every row but the sums; the amounts
    # without grouping, so that a spreadsheet reads them as numbers.
    expected = [";".join(PLAN_TITLES)] + [
        ";".join(r[:2] + [c.replace(".", "").replace(" ", "") for c in r[2:]])
        for r in library_plan(loan, 99) if "sum" not in r[0]]
    assert lines[:-1] == expected


def test_keyboard_alone_fills_the_form_and_reaches_the_results(server, browser):
    open_page(browser, server, 1)
    body = browser.find_element(By.TAG_NAME, "body")
    body.click()
    typed = {"LBELOP": "1200000", "RNTSATS": "4,75", "LOPETIDY": "15", "UTBDTO": "01022027", "FORFDTO": "01032027"}
    seen, outlines = [], {}
    active = lambda: browser.switch_to.active_element
    for _ in range(60):
        active().send_keys(Keys.TAB)
        el = active()
        key = el.get_attribute("name") or el.get_attribute("id")
        seen.append(key)
        outlines[key] = browser.execute_script("return getComputedStyle(arguments[0]).outlineStyle", el)
        if key in typed:
            el.send_keys(Keys.CONTROL, "a")
            el.send_keys(typed[key])
        if key == "vis-resultat":
            break
    for key in ("produkt", *typed, "TERMPRAAR", "vis-resultat"):
        assert key in seen, key
    # Every control shows where the focus is.
    assert all(style != "none" for style in outlines.values()), outlines
    active().send_keys(Keys.ENTER)
    settle(browser)
    assert active().get_attribute("id") == "resultat"
    loan = input_text(1, {**typed, "UTBDTO": "01022027", "FORFDTO": "01032027"})
    assert dict(key_figures(browser))["TERMBELOP3"] == calc(loan, "TERMBELOP3")["TERMBELOP3"]
    # The rest of the page: the downloads, the comparison and the plan's
    # choices are reached by Tab too.
    rest = []
    for _ in range(40):
        active().send_keys(Keys.TAB)
        rest.append(active().get_attribute("id") or active().get_attribute("name"))
    for key in ("last-pdf", "last-csv", "sammenlign", "detalj-full", "plan-ramme"):
        assert key in rest, key


def test_compare_a_serial_loan_side_by_side(server, browser):
    typed = dict(LOANS[0].values[1])
    open_page(browser, server, 1)
    fill(browser, typed)
    by_id(browser, "sammenlign").click()
    settle(browser)
    rows = browser.execute_script("""
        return [...document.querySelectorAll('#sammenlign-tabell tbody tr')]
            .map(r => [...r.cells].map(c => c.textContent));""")
    serial = input_text(1, typed).replace("LNTYPE=ANNUITET", "LNTYPE=SERIE")
    own = calc(input_text(1, typed), "TSUMRNT")["TSUMRNT"]
    other = calc(serial, "TSUMRNT")["TSUMRNT"]
    assert ["Sum renter", own, other] in rows
    sets = browser.execute_script(
        "return Chart.getChart(document.getElementById('forlopsdiagram')).data.datasets.map(d => d.label)")
    assert "Restgjeld (sammenligning)" in sets


AXE = os.environ.get("MIRVO_AXE", str(Path.home() / ".cache/mirvo/npm/node_modules/axe-core/axe.min.js"))


@pytest.mark.parametrize("width,extra,product", [(360, "", 1), (1280, "", 1), (1280, "&innebygd=1", 1),
                                                 (360, "", 4), (1280, "", 4)],
                         ids=["360px", "1280px", "innebygd", "ramme-360px", "ramme-1280px"])
def test_no_wcag_violations_and_screenshots(server, workdir, width, extra, product):
    driver = start_browser(workdir / f"axe-{width}{extra[1:9]}-{product}", width=width, height=900)
    try:
        if product == 4:
            # A framework credit: its report, every window opened.
            driver.get(f"{server.url}/kalkulator?produkt=4{extra}")
            wait_for(driver, lambda d: d.execute_script("return document.querySelectorAll('#rapport tbody tr').length"))
            driver.execute_script("document.querySelectorAll('#felter details').forEach(d => d.open = true)")
        else:
            open_page(driver, server, 1, extra)
            fill(driver, {"UTBDTO": "14122026", "FORFDTO": "14012027"})
            # A change row, and one being typed with its message showing.
            for date in ("14032028", "1503"):
                by_id(driver, "ny-endring").click()
                driver.switch_to.active_element.send_keys(Keys.CONTROL, "a")
                driver.switch_to.active_element.send_keys(date)
            by_id(driver, "sammenlign").click()
        if (width < 1280 or extra) and product != 4:
            # The same table with fewer rows: the checker takes a minute
            # over the full course on a busy machine.
            by_id(driver, "detalj-aar").click()
        settle(driver)
        # Nothing wider than the window.
        assert driver.execute_script("return document.documentElement.scrollWidth") <= width
        driver.execute_script(Path(AXE).read_text())
        result = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']}})
               .then(r => done(r.violations.map(v => [v.id, v.help, v.nodes.map(n => n.target.join(' '))])),
                     e => done([['feil', String(e), []]]));""")
        assert result == []
        shot = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True})
        # Kept after the run, in the temporary folder, for a person to look at.
        folder = Path(tempfile.gettempdir()) / "mirvo-kalkulator-skjermbilder"
        folder.mkdir(exist_ok=True)
        out = folder / f"kalkulator-{width}px{'-innebygd' if extra else ''}{'-ramme' if product == 4 else ''}.png"
        out.write_bytes(base64.b64decode(shot["data"]))
        print("skjermbilde:", out)
    finally:
        driver.quit()


def test_no_request_leaves_the_server(server, browser):
    """Everything the page needs comes from its own server: no CDN."""
    open_page(browser, server, 2)
    urls = [u for u in requests_sent(browser, "") if not u.startswith("chrome:")]
    assert urls and all(u.startswith(server.url + "/") or u.startswith(("data:", "blob:")) for u in urls), urls
    # Nothing missing, nothing refused by the service's content policy.
    assert [e for e in browser.get_log("browser") if e["level"] == "SEVERE"] == []


def test_embedded_on_an_allowed_bank_page_only(workdir):
    """A bank's page with the script tag: the calculator grows to its
    content there, and a page from an origin not allowed cannot frame it."""
    import functools
    import http.server
    import threading

    from conftest import Server

    site = workdir / "bank"
    site.mkdir(exist_ok=True)
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=str(site))
    handler.log_message = lambda *a: None
    bank = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=bank.serve_forever, daemon=True).start()
    origin = f"http://127.0.0.1:{bank.server_address[1]}"
    server = Server(os.environ["MIRVO_WEB"], workdir, "--cors", origin)
    driver = start_browser(workdir / "innebygd", width=1000)
    try:
        (site / "lan.html").write_text(
            '<!DOCTYPE html><html lang="nb"><head><meta charset="utf-8"><title>Banken</title></head>'
            f'<body><h1>Boliglån</h1><script src="{server.url}/innebygd.js" data-produkt="2"></script></body></html>',
            encoding="utf-8")
        driver.get(origin + "/lan.html")
        frame = wait_for(driver, lambda d: d.find_element(By.TAG_NAME, "iframe"))
        assert frame.get_attribute("title") == "Lånekalkulator"
        wait_for(driver, lambda d: int(frame.value_of_css_property("height").rstrip("px").split(".")[0]) > 800,
                 message="rammen vokste ikke")
        driver.switch_to.frame(frame)
        wait_for(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#nokkeltall dd"))
        assert "innebygd" in driver.find_element(By.TAG_NAME, "body").get_attribute("class")
        assert by_id(driver, "produkt").get_attribute("value") == "2"
        driver.switch_to.default_content()

        # The same page from an origin the service does not know.
        driver.get(origin.replace("127.0.0.1", "localhost") + "/lan.html")
        frame = wait_for(driver, lambda d: d.find_element(By.TAG_NAME, "iframe"))
        time.sleep(2)
        assert frame.value_of_css_property("height") in ("600px", "150px")
        driver.switch_to.frame(frame)
        assert driver.find_elements(By.CSS_SELECTOR, "#nokkeltall dd") == []
    finally:
        driver.quit()
        server.stop()
        bank.shutdown()

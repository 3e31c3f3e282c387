"""The page's input masks in the browser, beside the adviser's program: the
displayed form of a value under a mask against mirvo-fmt, and typing
against the examples the masks are known by."""

import os
import subprocess

import pytest

from conftest import start_browser, wait_for

FMT = os.environ.get("MIRVO_FMT", "build/bin/mirvo-fmt")

DISPLAYED = [
    ("T0", "1234567"), ("T0", "-1234"), ("T0", "0"), ("T0H0", "0"), ("T0", "999"),
    ("N0", "1234567"), ("N2", "2,5"), ("N2", "5,25"), ("T2", "1234567,891"), ("T2", "-0,005"),
    ("N2-", "-3,5"), ("T2;100;%", "0,05"), ("T1;%", "12,25"), ("T0;kr", "2500"),
    ("##.##", "1234"), ("##.##", "12"), ("DD.MM.YYYY", "14122026"), ("DD.MM.YYYY", "14.12.2026"),
    ("__ år  __ mnd", "25 år 6 mnd"), ("__ år  __ mnd", "10 år"), ("__aar __mnd __dgr", "2aar 3mnd 4dgr"),
    ("A", "Kari Nordmann"),
]


@pytest.fixture(scope="module")
def page(server, workdir):
    driver = start_browser(workdir / "masker")
    driver.get(server.url + "/")
    wait_for(driver, lambda d: d.execute_script("return document.readyState") == "complete")
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        import('./js/maske.js').then(m => { window.maske = m; done(); });""")
    yield driver
    driver.quit()


def library(mask, value):
    return subprocess.run([FMT, mask, value], capture_output=True, text=True, encoding="utf-8",
                          check=True).stdout.rstrip("\n")


@pytest.mark.parametrize("mask,value", DISPLAYED, ids=[f"{m}|{v}" for m, v in DISPLAYED])
def test_displayed_form_is_the_programs(page, mask, value):
    assert page.execute_script("return maske.vis(arguments[0], arguments[1])", mask, value) == library(mask, value)


# Typing into a field: (mask, text before, caret, typed, text after or the
# start of the message).
TYPING = [
    ("T0", "", 0, "2000000", "2 000 000"),
    ("T0", "12 345", 6, "6", "123 456"),
    ("T0", "12 345", 2, "x", "Tegnet «x» passer ikke her. Bare sifre er tillatt."),
    ("T0", "12", 0, "-", "Tegnet «-» passer ikke her. Bare sifre er tillatt."),
    ("N2-", "12", 1, "-", "Minustegnet kan bare stå først."),
    ("N2-", "12", 0, "-", "-12"),
    ("N2", "12,5", 4, ",", "Tallet har allerede et desimalkomma."),
    ("N2", "12,55", 5, "1", "Høyst 2 desimaler."),
    ("N2", "", 0, ",", "0,"),
    ("N2", "", 0, "5.2", "5,2"),
    ("DD.MM.YYYY", "", 0, "14122026", "14.12.2026"),
    ("DD.MM.YYYY", "", 0, "1412", "14.12."),
    ("DD.MM.YYYY", "14", 2, "a", "Tegnet «a» passer ikke her. Bare sifre og «.» er tillatt."),
    ("DD.MM.YYYY", "14", 2, ".", "14."),
    ("__ år  __ mnd", "", 0, "5", "5 år  _ mnd"),
    ("##########{0123456789}", "12", 2, "a", "Tegnet «a» passer ikke her. Bare tegnene «0123456789» er tillatt."),
]


@pytest.mark.parametrize("mask,before,caret,typed,after", TYPING,
                         ids=[f"{t[0]}|{t[1]}+{t[3]}" for t in TYPING])
def test_typing_follows_the_mask(page, mask, before, caret, typed, after):
    got = page.execute_script("""
        const r = maske.settInn(arguments[0], arguments[1], arguments[2], arguments[2], arguments[3]);
        return r.melding || r.tekst;""", mask, before, caret, typed)
    assert got == after


# A finished text: right (None) or its message.
CHECKS = [
    ("T0", "2 000 000", None), ("T0", "12x", "«12x» er ikke et tall."), ("T0", "-5", "Tallet kan ikke være negativt."),
    ("N2", "5,255", "Høyst 2 desimaler."), ("N0", "2,5", "Bare hele tall."), ("N2", "5.25", None),
    ("DD.MM.YYYY", "29.02.2028", None), ("DD.MM.YYYY", "29.02.2027", "«29.02.2027» er ikke en gyldig dato."),
    ("DD.MM.YYYY", "1.2.2027", "Skriv datoen som DD.MM.ÅÅÅÅ."), ("DD.MM.YYYY", "", None),
]


@pytest.mark.parametrize("mask,text,message", CHECKS, ids=[f"{c[0]}|{c[1]}" for c in CHECKS])
def test_finished_text_is_checked(page, mask, text, message):
    assert page.execute_script("return maske.sjekk(arguments[0], arguments[1])", mask, text) == message

"""The product endpoints the page calls, over HTTP against the real server:
change rows taken as the adviser's case takes them (compared with the case
tool reading a case file with the same rows), their faults refused with a
Norwegian message, a framework credit's report and the downloads of both."""

import json
import os
import subprocess
import urllib.error
import urllib.request
from pathlib import Path

import pytest

from conftest import CALC, calc

SAK = os.environ.get("MIRVO_SAK", str(Path(os.environ.get("MIRVO_WEB", "build/bin/mirvo-web")).parent / "mirvo-sak"))
CONFIG = os.environ.get("MIRVO_CONFIG", str(Path(__file__).parents[2] / "data" / "Configurations.xml"))


def post(server, path, body, accept="application/json"):
    request = urllib.request.Request(server.url + path, data=json.dumps(body).encode(), method="POST",
                                     headers={"Content-Type": "application/json", "Accept": accept})
    try:
        with urllib.request.urlopen(request, timeout=60) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


FIELDS = {"LBELOP": 1500000, "RNTSATS": 4.9, "LOPETIDY": 20, "UTBDTO": "2027-03-01", "FORFDTO": "2027-04-01"}
# Typed in this order; the case puts them in date order.
CHANGES = [{"dato": "2031-06-15", "felt": "TERMPRAAR", "verdi": "4"},
           {"dato": "01.01.2029", "felt": "RNTSATS", "verdi": 6.25},
           {"dato": "2030-02-10", "felt": "XORDINB", "verdi": 75000},
           {"dato": "2029-07-01", "felt": "AVDRAGFRI", "verdi": "1"},
           {"dato": "2030-07-01", "felt": "AVDRAGFRI", "verdi": "0"},
           {"dato": "2031-01-01", "felt": "PROVISJON", "verdi": 65}]


def norwegian(date):
    return date if "." in date else f"{date[8:]}.{date[5:7]}.{date[:4]}"


def case_file(folder, fields, changes):
    """A case of product 1 as the adviser saves it, made by the case tool,
    with the change rows written into its "Changes" part in date order."""
    case = folder / "sak.mvs"
    case.unlink(missing_ok=True)
    env = dict(os.environ, TMPDIR=str(folder), QT_QPA_PLATFORM="offscreen")
    run = lambda *a: subprocess.run([SAK, "--oppsett", CONFIG, *a], check=True, env=env, capture_output=True,
                                    text=True).stdout
    run("ny", str(case), "1")
    for fid, value in fields.items():
        run("sett", str(case), "1", fid, norwegian(value) if fid.endswith("DTO") else str(value).replace(".", ","))
    day = lambda c: tuple(reversed(norwegian(c["dato"]).split(".")))
    rows = "".join(f"<change><field>{c['felt']}</field><value>{str(c['verdi']).replace('.', ',')}</value>"
                   f"<date>{norwegian(c['dato'])}</date></change>" for c in sorted(changes, key=day))
    text = case.read_bytes().decode("latin-1").replace("<Changes/>", f"<Changes>{rows}</Changes>")
    case.write_bytes(text.encode("latin-1"))
    return run("grunnlag", str(case)).strip(), run("nokkeltall", str(case))


def test_change_rows_give_the_cases_calculation_text_and_figures(server, workdir):
    status, body = post(server, "/api/v1/produkter/1/beregn", {"felter": FIELDS, "endringer": CHANGES, "detalj": 99})
    assert status == 200, body
    answer = json.loads(body)
    folder = workdir / "sak-endringer"
    folder.mkdir(exist_ok=True)
    text, shown = case_file(folder, FIELDS, CHANGES)
    assert answer["grunnlag"] == text
    assert text.count("ENDRDTO=") == len(CHANGES)
    for k in answer["nokkeltall"]:
        if k["vist"]:
            assert f"{k['tekst']}: {k['vist']}" in shown
    # The plan is the library's for that text, and repays the amount lent.
    want = [line.split(";") for line in calc(text, "NBPLAN", param=99, formatted=False)["NBPLAN"].split("\n")]
    rows = answer["plan"]["rader"]
    assert [r["dato"] for r in rows] == [f"{w[1][6:]}-{w[1][3:5]}-{w[1][:2]}" for w in want if w[0] in "DGTPKEX"]
    assert sum(r["avdrag"] for r in rows) == pytest.approx(FIELDS["LBELOP"], abs=0.005)
    extra = next(r for r in rows if r["dato"] == "2030-02-10" and r["avdrag"] == 75000)
    assert extra["innbetaling"] == 75000 and extra["renter"] == 0


# Faults in the change rows: each refused with its message, the server
# unharmed; a structure character in a value is refused by the case's field,
# as for the fixed fields (422).
BAD = [
    ([{"dato": "2029-02-30", "felt": "RNTSATS", "verdi": 6}], "Endring 1: «2029-02-30» er ikke en gyldig dato"),
    ([{"dato": "1.1.2029", "felt": "RNTSATS", "verdi": 6}], "Endring 1: «1.1.2029» er ikke en gyldig dato"),
    ([{"dato": 20290101, "felt": "RNTSATS", "verdi": 6}], "Endring 1: dato må være en tekst (\"ÅÅÅÅ-MM-DD\")"),
    ([{"felt": "RNTSATS", "verdi": 6}], "Endring 1: dato må være en tekst (\"ÅÅÅÅ-MM-DD\")"),
    ([CHANGES[0], {"dato": "2029-01-01", "felt": "LBELOP", "verdi": 1}],
     "Endring 2: produktet kan ikke endre \"LBELOP\""),
    ([{"dato": "2029-01-01", "felt": "RNTSATS", "verdi": 6, "ekstra": 1}], "Ukjent felt \"ekstra\" i Endring 1"),
    ([{"dato": "2029-01-01", "felt": "XORDINB", "verdi": "5;LBELOP=1"}], "Ugyldig verdi i feltet \"Ekstra"),
    ([{"dato": "2029-01-01", "felt": "XORDINB", "verdi": [1]}], "Feltet XORDINB må være et tall"),
    ([{"dato": "2029-01-01", "felt": "XORDINB", "verdi": 1}] * 51, "Høyst 50 endringer"),
    ({"dato": "2029-01-01"}, "endringer må være en liste"),
    (["RNTSATS"], "Endring 1 må være et objekt"),
]


@pytest.mark.parametrize("changes,message", BAD, ids=[b[1][:24] for b in BAD])
def test_faulty_change_rows_are_refused(server, changes, message):
    status, body = post(server, "/api/v1/produkter/1/beregn", {"felter": FIELDS, "endringer": changes})
    assert status == (422 if ";" in json.dumps(changes) else 400), body
    assert json.loads(body)["feilmelding"].startswith(message)
    assert post(server, "/api/v1/produkter/1/beregn", {"felter": FIELDS})[0] == 200


def test_framework_credit_has_no_change_rows(server):
    status, body = post(server, "/api/v1/produkter/4/beregn", {"endringer": CHANGES[:1]})
    assert (status, json.loads(body)["feilmelding"]) == (400, "Produktet har ingen endringer")


def test_framework_report_values_are_the_librarys(server, produkter):
    fields = {"ORDBEVILGNING": 900000, "ORDRENTESATS": 7.4, "UTNYTTPROVISJON": 0.3, "UTNGRAD3": 110}
    status, body = post(server, "/api/v1/produkter/4/beregn", {"felter": fields})
    assert status == 200, body
    answer = json.loads(body)
    raw = calc(answer["grunnlag"], "FORLOPA", formatted=False, framework=True)["FORLOPA"].split("\n")
    rows = answer["rapport"]["rader"]
    assert [r["verdier"] for r in rows] == [[float(c.replace(",", ".")) for c in line.split(";")] for line in raw]
    # Its columns are those the product list announces, the adviser's.
    listed = next(p for p in produkter if p["id"] == 4)["rapport"]
    assert answer["rapport"]["kolonner"] == listed["kolonner"]
    assert [k["tekst"] for k in listed["kolonner"]] == ["Utn.grad", "Uttak", "Etabl.omk", "Provisjon", "Renter",
                                                        "Utn.prov", "Eff.rnt m/etabl.gb", " u/etabl.gbr"]
    # The degrees typed, the limit and its drawn amounts as worked out by hand.
    assert [r["verdier"][:2] for r in rows] == [[25, 225000], [50, 450000], [75, 675000], [110, 990000]]


def test_downloads_carry_the_change_rows(server, workdir):
    request = {"produkt": 1, "felter": FIELDS, "endringer": CHANGES}
    text = json.loads(post(server, "/api/v1/produkter/1/beregn", {"felter": FIELDS, "endringer": CHANGES})[1])[
        "grunnlag"]
    status, csv = post(server, "/api/v1/laan/plan", request, "text/csv")
    assert status == 200
    lines = csv.decode("cp1252").split("\r\n")[1:-1]
    library = [r.split(";") for r in calc(text, "FORLOPv30", param=99)["FORLOPv30"].split("\n")]
    library = [r for r in library if "sum" not in r[0] and not (r[0].startswith("E") and r[2] in ("0", ""))]
    assert lines == [";".join(r[:2] + [c.replace(".", "").replace(" ", "") for c in r[2:]]) for r in library]

    # The plan's report.
    status, pdf = post(server, "/api/v1/laan/plan", {**request, "rapporter": ["StdForløp"]}, "application/pdf")
    assert status == 200 and pdf.startswith(b"%PDF-")
    (workdir / "endringer.pdf").write_bytes(pdf)
    shown = subprocess.run(["pdftotext", "-enc", "UTF-8", "-layout", str(workdir / "endringer.pdf"), "-"],
                           capture_output=True, text=True, check=True).stdout
    figures = calc(text, "TSUMRNT", "INFRDTO", "TSUMINNB")
    for fid, value in figures.items():
        assert value in shown, fid

    # Every report: the rate-buffer course of these terms never ends and the
    # library refuses it (code 2); the report is made all the same, with the
    # library's message in that course's place and everything else in it.
    refused = subprocess.run([CALC, "-f", text, "MFORLOPv30"], capture_output=True, text=True, encoding="utf-8")
    assert refused.returncode != 0 and "Lånet løper for lenge! For lavt terminbeløp!" in refused.stderr
    status, pdf = post(server, "/api/v1/laan/plan", request, "application/pdf")
    assert status == 200 and pdf.startswith(b"%PDF-")
    (workdir / "endringer-alle.pdf").write_bytes(pdf)
    shown = subprocess.run(["pdftotext", "-enc", "UTF-8", "-layout", str(workdir / "endringer-alle.pdf"), "-"],
                           capture_output=True, text=True, check=True).stdout
    lines = [line.strip() for line in shown.splitlines() if line.strip()]
    at = lines.index("Forløp med rentebuffer")
    assert lines[at + 1] == "Forløpet kan ikke beregnes: Lånet løper for lenge! For lavt terminbeløp!"
    for title in ("Nedbetalingsplan", "Forløp med skatteeffekt/nåverdi"):
        assert title in lines
    assert lines[-1].startswith("Beregnet av Mirvo")
    for fid, value in figures.items():
        assert value in shown, fid


def test_framework_pdf_is_the_effective_rate_report(server, workdir):
    status, pdf = post(server, "/api/v1/laan/plan", {"produkt": 4, "felter": {}}, "application/pdf")
    assert status == 200 and pdf.startswith(b"%PDF-")
    (workdir / "ramme.pdf").write_bytes(pdf)
    shown = subprocess.run(["pdftotext", "-enc", "UTF-8", "-layout", str(workdir / "ramme.pdf"), "-"],
                           capture_output=True, text=True, check=True).stdout
    assert "Effektivrenterapport" in shown
    text = json.loads(post(server, "/api/v1/produkter/4/beregn", {})[1])["grunnlag"]
    for line in calc(text, "FORLOPA", framework=True)["FORLOPA"].split("\n"):
        assert " ".join(line.split(";")) in " ".join(shown.split()), line

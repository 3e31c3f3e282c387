"""mirvo-web over HTTP: every endpoint's figures against the library's (through
mirvo-calc) and the case model's (through mirvo-sak), the figures against each
other, the errors and limits, the OpenAPI document and a stop under load."""
import json
import math
import os
import re
import socket
import subprocess
import threading
import time

import pytest
import requests

from conftest import CALC, SAK, Server, calc, iso, number

# Loans as the service takes them and as the library's input text.
LOANS = [
    ({"LBELOP": 2000000, "RNTSATS": 5.25, "LOPETID": 25, "UTBDTO": "2026-12-14"},
     "LBELOP=2000000;RNTSATS=5.25;LOPETID=25;UTBDTO=14.12.2026"),
    ({"LBELOP": 1000000, "RNTSATS": 4, "LOPETID": 10, "UTBDTO": "15.01.2025", "LNTYPE": "SERIE"},
     "LBELOP=1000000;RNTSATS=4;LOPETID=10;UTBDTO=15.01.2025;LNTYPE=SERIE"),
    ({"LBELOP": 500000, "RNTSATS": 6.1, "LOPETID": 5, "UTBDTO": "2025-03-31", "ETBLGBYR": 2500, "PROVISJON": 50},
     "LBELOP=500000;RNTSATS=6.1;LOPETID=5;UTBDTO=31.03.2025;ETBLGBYR=2500;PROVISJON=50"),
    ("LBELOP=300000;RNTSATS=3,0;LOPETID=3;UTBDTO=01.06.2025;TERMPRAAR=4",
     "LBELOP=300000;RNTSATS=3,0;LOPETID=3;UTBDTO=01.06.2025;TERMPRAAR=4"),
]
RESULTS = ["TERMBELOP", "EFFRNT", "TSUMRNT", "TSUMINNB", "INFRDTO", "LBELOP"]


def library_value(text):
    if re.fullmatch(r"\d\d\.\d\d\.\d{4}", text):
        return iso(text)
    return number(text)


@pytest.mark.parametrize("inndata,text", LOANS)
def test_loan_results_are_the_library_s(server, inndata, text):
    r = server.post("/api/v1/laan", {"inndata": inndata, "resultater": RESULTS})
    assert r.status_code == 200, r.text
    got = r.json()["resultater"]
    want = [library_value(v) for v in calc(text, *RESULTS)]
    assert [got[k] for k in RESULTS] == want


def test_annuity_term_amount_by_the_formula(server):
    # P r / (1 - (1 + r)^-n) for 2 000 000 at 5.25 % over 300 months; the
    # first term's broken period moves it by a few kroner at most.
    r = server.post("/api/v1/laan", {"inndata": LOANS[0][0], "resultater": ["TERMBELOP"]}).json()
    rate = 0.0525 / 12
    formula = 2000000 * rate / (1 - (1 + rate) ** -300)
    assert abs(r["resultater"]["TERMBELOP"] - formula) < 5


@pytest.mark.parametrize("inndata,text", LOANS)
def test_plan_rows_add_up_and_match_the_library(server, inndata, text):
    plan = server.post("/api/v1/laan/plan", {"inndata": inndata}).json()
    totals = dict(zip(RESULTS, calc(text, *RESULTS)))
    rows = plan["rader"]
    assert rows[0]["art"] == "D" and rows[0]["saldo"] == number(totals["LBELOP"])
    # The balance falls by each row's repayment and ends at 0.
    for before, row in zip(rows, rows[1:]):
        assert row["saldo"] == pytest.approx(before["saldo"] - row["avdrag"], abs=0.005), row
    assert rows[-1]["saldo"] == pytest.approx(0, abs=0.005)
    total = plan["sum"]
    for col in ("innbetaling", "renter", "avdrag", "gebyrer"):
        assert sum(r[col] for r in rows) == pytest.approx(total[col], abs=0.005), col
        assert sum(y[col] for y in plan["aarssummer"]) == pytest.approx(total[col], abs=0.005), col
    assert total["innbetaling"] == pytest.approx(number(totals["TSUMINNB"]), abs=0.005)
    assert total["renter"] == pytest.approx(number(totals["TSUMRNT"]), abs=0.005)
    # Row by row the library's schedule.
    lines = [l.split(";") for l in calc(text, "NBPLAN")]
    details = [l for l in lines if l[0] not in ("A", "S", "M")]
    assert len(details) == len(rows)
    for line, row in zip(details, rows):
        assert [line[0], iso(line[1])] == [row["art"], row["dato"]]
        assert [number(v) for v in line[2:7]] == [row[c] for c in ("innbetaling", "renter", "avdrag", "gebyrer", "saldo")]


def test_plan_years_of_detail(server):
    full = server.post("/api/v1/laan/plan", {"inndata": LOANS[0][0]}).json()
    short = server.post("/api/v1/laan/plan", {"inndata": LOANS[0][0], "detalj": 1}).json()
    assert len(short["rader"]) < len(full["rader"])
    assert short["sum"] == full["sum"] and short["aarssummer"] == full["aarssummer"]


def test_plan_as_csv_is_the_export(server):
    r = server.post("/api/v1/laan/plan", {"inndata": LOANS[0][0]}, headers={"Accept": "text/csv"})
    assert r.status_code == 200, r.text
    assert r.headers["Content-Type"].startswith("text/csv")
    lines = r.content.decode("cp1252").split("\r\n")
    assert lines[-1] == "" and all(";" in l for l in lines[:-1])
    plan = server.post("/api/v1/laan/plan", {"inndata": LOANS[0][0]}).json()
    # Captions, then one line per schedule row without the sums.
    assert len(lines) - 2 == len(plan["rader"])
    payments = [r for r in plan["rader"] if r["art"] == "T"]
    csv_amounts = {float(c.replace(" ", "").replace(",", ".")) for l in lines[1:-1] for c in l.split(";")[2:]
                   if re.fullmatch(r"-?[\d ]+(,\d+)?", c)}
    assert payments[0]["innbetaling"] in csv_amounts


def test_plan_as_pdf_is_the_report(server, tmp_folder):
    r = server.post("/api/v1/laan/plan", {"inndata": LOANS[0][0]}, headers={"Accept": "application/pdf"})
    assert r.status_code == 200, r.text
    assert r.headers["Content-Type"] == "application/pdf" and r.content.startswith(b"%PDF")
    pdf = os.path.join(tmp_folder, "plan.pdf")
    with open(pdf, "wb") as f:
        f.write(r.content)
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
    term = calc(LOANS[0][1], "TERMBELOP", formatted=True)[0]
    assert term in text.replace("\u00a0", " ")


def test_portfolio_is_its_loans_together(server):
    loans = [LOANS[0], LOANS[2]]
    r = server.post("/api/v1/portefolje", {"laan": [{"inndata": l[0]} for l in loans],
                                           "resultater": ["LBELOP", "TSUMRNT", "TSUMINNB"]})
    assert r.status_code == 200, r.text
    got = r.json()
    for k in ("LBELOP", "TSUMRNT", "TSUMINNB"):
        assert got["resultater"][k] == pytest.approx(sum(number(calc(l[1], k)[0]) for l in loans), abs=0.005), k
    singles = [server.post("/api/v1/laan/plan", {"inndata": l[0]}).json()["sum"] for l in loans]
    for col in ("innbetaling", "renter", "gebyrer"):
        assert got["plan"]["sum"][col] == pytest.approx(sum(s[col] for s in singles), abs=0.005), col


def test_framework_loan_by_utilisation(server):
    r = server.post("/api/v1/rammelaan", {"inndata": {"ORDBEVILGNING": 1000000, "ORDRENTESATS": 6}})
    assert r.status_code == 200, r.text
    rows = {row["utnyttelse"]: row for row in r.json()["utnyttelsesgrader"]}
    line = subprocess.run([CALC, "--ramme", "--param", "50", "ORDBEVILGNING=1000000;ORDRENTESATS=6", "FORLOP"],
                          capture_output=True, text=True, check=True).stdout.strip().split(";")
    half = rows[50]
    assert [half[k] for k in ("utnyttelse", "utnyttet", "renter", "effektiv_rente")] == \
        [number(line[0]), number(line[1]), number(line[4]), number(line[7])]
    # Interest of a credit line at 6 % on 500 000 for the default 12 months.
    assert half["utnyttet"] == 500000 and half["renter"] == 30000


def test_price_example(server):
    r = server.post("/api/v1/priseksempel", {"inndata": LOANS[0][0]})
    assert r.status_code == 200, r.text
    p = r.json()
    eff, total = calc(LOANS[0][1], "EFFRNT", "TSUMINNB")
    assert p["effektiv_rente"] == number(eff) and p["totalt_aa_betale"] == number(total)
    assert p["nominell_rente"] == 5.25 and p["kredittbelop"] == 2000000
    assert p["kredittkostnad"] == pytest.approx(p["totalt_aa_betale"] - p["kredittbelop"], abs=0.005)

    def grouped(n):
        return "{:,}".format(round(n)).replace(",", " ")
    want = "Eff. rente %s %%, 2 000 000 o/ 25 år. Kost: %s. Totalt: %s." % (
        ("%.2f" % number(eff)).replace(".", ","), grouped(p["kredittkostnad"]), grouped(p["totalt_aa_betale"]))
    assert p["tekst"] == want


def test_price_example_of_a_product_is_the_advisers_figures(server):
    # The shipped annuity product with its fees: the example the bank's
    # marketing prints for 2 000 000 over 25 years at 5.25 %.
    r = server.post("/api/v1/priseksempel", {"produkt": 1, "felter": {"LBELOP": 2000000, "RNTSATS": 5.25,
                                                                       "UTBDTO": "2026-12-14"}})
    assert r.status_code == 200, r.text
    p = r.json()
    assert p["tekst"] == "Eff. rente 5,44 %, 2 000 000 o/ 25 år. Kost: 1 612 834. Totalt: 3 612 834."
    assert p["kredittkostnad"] == p["renter"] + p["gebyrer"]
    assert server.post("/api/v1/priseksempel", {"produkt": 999999}).status_code == 404


def test_batch_is_mirvo_calc_s(server):
    lines = [json.dumps(l[0]) if isinstance(l[0], dict) else l[0] for l in LOANS] * 50 + ["{\"LBELOP\": ", "FOO=1"]
    body = "\n".join(lines) + "\n"
    r = requests.post(server.url + "/api/v1/batch", data=body.encode(), headers={"Content-Type": "application/x-ndjson"},
                      timeout=60)
    assert r.status_code == 200, r.text
    got = r.text.splitlines()
    # The same lines with the dates in the library's form, through mirvo-calc.
    libr = "\n".join(re.sub(r'"(\d{4})-(\d\d)-(\d\d)"', r'"\3.\2.\1"', l) for l in lines) + "\n"
    want = subprocess.run([CALC, "--batch"], input=libr, capture_output=True, text=True).stdout.splitlines()
    assert len(got) == len(lines)
    assert got[:-2] == want[:-2]
    assert json.loads(got[-2])["feilkode"] is None and json.loads(got[-1])["feilkode"] == 200
    # Other results through the query, as mirvo-calc takes them as arguments.
    r = requests.post(server.url + "/api/v1/batch?resultater=TSUMRNT,INFRDTO", data=libr.encode(), timeout=60,
                      headers={"Content-Type": "application/x-ndjson"})
    want = subprocess.run([CALC, "--batch", "TSUMRNT", "INFRDTO"], input=libr, capture_output=True,
                          text=True).stdout.splitlines()
    assert r.text.splitlines() == want


def chunked_reply(sock):
    """Status, headers and the decoded body of a chunked answer, read to its
    end (the batch closes its connection)."""
    data = b""
    while True:
        piece = sock.recv(65536)
        if not piece:
            break
        data += piece
    head, _, rest = data.partition(b"\r\n\r\n")
    body = b""
    while rest:
        size_line, _, rest = rest.partition(b"\r\n")
        size = int(size_line, 16)
        if size == 0:
            break
        body += rest[:size]
        rest = rest[size + 2:]
    return head.decode(), body.decode()


def test_chunked_batch_is_streamed_line_by_line_as_mirvo_calc_s(server):
    """A batch without Content-Length, in chunks that cut lines anywhere: the
    answers are mirvo-calc's, the first ones come before the body has ended,
    and a line over the body limit (1 MB) is refused alone."""
    lines = [json.dumps(l[0]) if isinstance(l[0], dict) else l[0] for l in LOANS] * 600
    libr = "\n".join(re.sub(r'"(\d{4})-(\d\d)-(\d\d)"', r'"\3.\2.\1"', l) for l in lines) + "\n"
    want = subprocess.run([CALC, "--batch"], input=libr, capture_output=True, text=True).stdout.splitlines()
    body = ("\n".join(lines) + "\n").encode()

    # Through requests: a generator body is sent chunked.
    def pieces(data, sizes=(1, 7, 100, 4093, 65536)):
        i = k = 0
        while i < len(data):
            yield data[i:i + sizes[k % len(sizes)]]
            i += sizes[k % len(sizes)]
            k += 1
    r = requests.post(server.url + "/api/v1/batch", data=pieces(body), timeout=60,
                      headers={"Content-Type": "application/x-ndjson"})
    assert r.status_code == 200, r.text
    assert r.text.splitlines() == want

    # By hand: the answers to the first block arrive while the body is open.
    s = socket.create_connection(("127.0.0.1", server.port), timeout=30)
    s.sendall(b"POST /api/v1/batch HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-ndjson\r\n"
              b"Transfer-Encoding: chunked\r\n\r\n")
    first = body[:len(body) // 2 + 3]  # ends inside a line
    s.sendall(b"%x\r\n%s\r\n" % (len(first), first))
    early = b""
    while early.count(b'"TERMBELOP"') < 1024:  # the answers of the first block
        piece = s.recv(65536)
        assert piece, early
        early += piece
    rest = body[len(first):]
    s.sendall(b"%x;ext=1\r\n%s\r\n0\r\nX-Trailer: 1\r\n\r\n" % (len(rest), rest))
    s.settimeout(60)
    head, answers = chunked_reply_after(s, early)
    s.close()
    assert head.startswith("HTTP/1.1 200") and "Transfer-Encoding: chunked" in head
    assert answers.splitlines() == want

    # A line over the limit gets its own error; the lines around it are answered.
    long_line = json.dumps({"LBELOP": 1000000, "NAVN": "x" * (1 << 20)})
    r = requests.post(server.url + "/api/v1/batch", data=pieces("\n".join([lines[0], long_line, lines[1]]).encode()),
                      headers={"Content-Type": "application/x-ndjson"}, timeout=60)
    got = r.content.decode("utf-8").splitlines()
    assert r.status_code == 200 and len(got) == 3
    assert got[0] == want[0] and got[2] == want[1]
    assert json.loads(got[1]) == {"feilkode": None, "feilmelding": "Linjen er for lang (høyst 1048576 byte)"}
    assert server.get("/healthz").status_code == 200


def chunked_reply_after(sock, start):
    """chunked_reply of an answer whose first bytes were read already."""
    class Rest:
        def __init__(self):
            self.first = start

        def recv(self, n):
            if self.first:
                data, self.first = self.first, b""
                return data
            return sock.recv(n)
    return chunked_reply(Rest())


@pytest.mark.parametrize("chunks,message", [
    (b"5\r\nLBELO\r\n5x\r\n", "Ugyldig tegn i bitstørrelsen"),
    (b"3\r\nabcdef\r\n0\r\n\r\n", "Biten slutter ikke med CRLF"),
])
def test_chunked_batch_that_cannot_be_read_ends_with_a_line_that_says_why(server, chunks, message):
    line = ("LBELOP=1000000;RNTSATS=4,5;LOPETID=25;UTBDTO=15.01.2025\n").encode()
    s = socket.create_connection(("127.0.0.1", server.port), timeout=30)
    s.sendall(b"POST /api/v1/batch HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
              b"%x\r\n%s\r\n" % (len(line), line) + chunks)
    head, body = chunked_reply(s)
    s.close()
    got = body.splitlines()
    assert head.startswith("HTTP/1.1 200")
    # The whole line is answered; the start of a line the error cut off is not.
    assert len(got) == 2 and "TERMBELOP" in json.loads(got[0])
    assert json.loads(got[-1]) == {"feilkode": None, "feilmelding": "Batchen kan ikke leses videre: " + message}
    assert server.get("/healthz").status_code == 200


def test_chunked_batch_over_its_limit_answers_the_whole_lines_before_it(tmp_folder):
    """The limit cuts the body in the middle of a line that would still be a
    loan ("LOPETID=2" of "LOPETID=25"): that line is not calculated."""
    line = "UTBDTO=15.01.2025;RNTSATS=4,5;LBELOP=1000000;LOPETID=25"
    body = ((line + "\n") * 30).encode()
    limit = 18 * (len(line) + 1) + len(line) - 1  # the least limit is 1024
    assert body[:limit].endswith(b"LOPETID=2")
    want = calc(line, "TERMBELOP")[0]
    s = Server("--maks-batch", str(limit), "--maks-kropp", "1024", tmp=tmp_folder)
    try:
        sock = socket.create_connection(("127.0.0.1", s.port), timeout=30)
        sock.sendall(b"POST /api/v1/batch?resultater=TERMBELOP HTTP/1.1\r\nHost: x\r\n"
                     b"Transfer-Encoding: chunked\r\n\r\n" +
                     b"".join(b"%x\r\n%s\r\n" % (len(body[i:i + 100]), body[i:i + 100])
                              for i in range(0, len(body), 100)) + b"0\r\n\r\n")
        head, answer = chunked_reply(sock)
        sock.close()
        assert s.get("/healthz").status_code == 200
    finally:
        code, out, err = s.stop()
    assert code == 0, err
    got = answer.splitlines()
    assert head.startswith("HTTP/1.1 200") and len(got) == 19
    assert all(json.loads(g) == {"TERMBELOP": number(want)} for g in got[:18])
    assert json.loads(got[18]) == {
        "feilkode": None, "feilmelding": "Batchen er for stor (høyst %d byte); resten ble ikke lest" % limit}
    # The log shows the refusal.
    assert re.search(r" POST /api/v1/batch 413 ", out)


def test_products_and_their_calculation_agree_with_the_case_tool(server, tmp_folder):
    products = server.get("/api/v1/produkter").json()["produkter"]
    assert products
    loan = next(p for p in products if p["gruppe"] == "nedbetalingslaan")
    fields = [f for w in loan["vinduer"] for f in w["felter"]]
    assert fields and all(f["tekst"] for f in fields)
    assert loan["nokkeltall"] and all(k["tekst"] for k in loan["nokkeltall"])
    amount = next(f for f in fields if f["id"].upper() == "LBELOP")
    r = server.post("/api/v1/produkter/%d/beregn" % loan["id"], {"felter": {amount["id"]: 1750000}})
    assert r.status_code == 200, r.text
    answer = r.json()
    # The same loan through the case model of mirvo-sak.
    case = os.path.join(tmp_folder, "sak.mvs")
    if os.path.exists(case):
        os.remove(case)
    env = dict(os.environ, TMPDIR=tmp_folder, QT_QPA_PLATFORM="offscreen")
    subprocess.run([SAK, "ny", case, str(loan["id"])], check=True, env=env, capture_output=True)
    subprocess.run([SAK, "sett", case, "1", amount["id"], "1750000"], check=True, env=env, capture_output=True)
    grunnlag = subprocess.run([SAK, "grunnlag", case], check=True, env=env, capture_output=True,
                              text=True).stdout.strip()
    assert answer["grunnlag"] == grunnlag
    shown = subprocess.run([SAK, "nokkeltall", case], check=True, env=env, capture_output=True, text=True).stdout
    for k in answer["nokkeltall"]:
        if k["vist"]:
            assert "%s: %s" % (k["tekst"], k["vist"]) in shown


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout


def test_concurrent_pdfs_are_each_their_own_loan_s_report(server, tmp_folder):
    # Different loans at the same time, more of them than the server has
    # threads: each answer is the report mirvo-sak writes for its own loan,
    # word for word, and no two are alike.
    loan = next(p for p in server.get("/api/v1/produkter").json()["produkter"] if p["gruppe"] == "nedbetalingslaan")
    amount = next(f["id"] for w in loan["vinduer"] for f in w["felter"] if f["id"].upper() == "LBELOP")
    amounts = [350000 + 125000 * i for i in range(8)]
    env = dict(os.environ, TMPDIR=tmp_folder, QT_QPA_PLATFORM="offscreen")
    want = {}
    for a in amounts:
        case = os.path.join(tmp_folder, "samtidig-%d.mvs" % a)
        pdf = os.path.join(tmp_folder, "samtidig-%d.pdf" % a)
        for args in (["ny", case, str(loan["id"])], ["sett", case, "1", amount, str(a)], ["pdf", case, pdf]):
            subprocess.run([SAK, *args], check=True, env=env, capture_output=True)
        want[a] = pdf_text(pdf)
    got = {}

    def fetch(a):
        # Each thread its own connection: the requests really overlap.
        r = requests.post(server.url + "/api/v1/laan/plan", json={"produkt": loan["id"], "felter": {amount: a}},
                          headers={"Accept": "application/pdf"}, timeout=120)
        got[a] = r

    threads = [threading.Thread(target=fetch, args=(a,)) for a in amounts * 2]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    texts = set()
    for a in amounts:
        r = got[a]
        assert r.status_code == 200 and r.content.startswith(b"%PDF") and r.content.rstrip().endswith(b"%%EOF"), r.text
        path = os.path.join(tmp_folder, "web-%d.pdf" % a)
        with open(path, "wb") as f:
            f.write(r.content)
        text = pdf_text(path)
        assert text == want[a], a
        # The loan's own amount, as the report groups it.
        assert "{:,}".format(a).replace(",", " ") in text.replace("\u00a0", " "), a
        texts.add(text)
    assert len(texts) == len(amounts)
    # Nothing is left behind in the temporary folder by the answers.
    assert not [n for _, _, names in os.walk(tmp_folder) for n in names if n.startswith("mirvo-web-")]


BAD = [
    # (path, body bytes, content type, status)
    ("/api/v1/laan", b"{\"inndata\": ", "application/json", 400),
    ("/api/v1/laan", b"[1, 2]", "application/json", 400),
    ("/api/v1/laan", b"{\"inndata\": 5}", "application/json", 400),
    ("/api/v1/laan", b"{\"inndata\": {\"LBELOP\": [1]}}", "application/json", 400),
    ("/api/v1/laan", b"{\"inndata\": {\"LBELOP\": \"1\\u0000\"}}", "application/json", 400),
    ("/api/v1/laan", b"{\"inndata\": {\"LBELOP\": \"1;RNTSATS=99\"}}", "application/json", 400),
    ("/api/v1/laan", b"{\"inndata\": {\"LBELOP\": 1}, \"ekstra\": 1}", "application/json", 400),
    ("/api/v1/laan", b"{\"inndata\": {\"LBELOP\": 1}, \"resultater\": \"EFFRNT\"}", "application/json", 400),
    ("/api/v1/laan", b"[" * 10000 + b"]" * 10000, "application/json", 400),
    ("/api/v1/laan", b"{\"inndata\": {\"LBELOP\": 1}}", "text/plain", 415),
    ("/api/v1/laan", b"{\"inndata\": \"" + b"x" * (2 << 20) + b"\"}", "application/json", 413),
    ("/api/v1/laan", b"{\"inndata\": {\"FOO\": 1}}", "application/json", 422),
    ("/api/v1/ukjent", b"{}", "application/json", 404),
    ("/api/v1/produkter/999999/beregn", b"{}", "application/json", 404),
    ("/api/v1/portefolje", b"{\"laan\": []}", "application/json", 400),
]


@pytest.mark.parametrize("path,body,ctype,status", BAD)
def test_bad_requests_get_their_status_and_a_norwegian_json_error(server, path, body, ctype, status):
    r = requests.post(server.url + path, data=body, headers={"Content-Type": ctype}, timeout=30)
    assert r.status_code == status, r.text
    err = r.json()
    assert set(err) == {"feilkode", "feilmelding"} and err["feilmelding"]
    for header in ("Content-Security-Policy", "X-Content-Type-Options", "Referrer-Policy"):
        assert header in r.headers
    assert server.get("/healthz").status_code == 200


def test_refused_loan_carries_the_library_s_code(server):
    r = server.post("/api/v1/laan", {"inndata": {"FOO": 1, "LBELOP": 1}, "resultater": ["EFFRNT"]})
    assert r.status_code == 422
    assert r.json() == {"feilkode": 200, "feilmelding": "Ukjent felt!"}


@pytest.mark.parametrize("method,path,status", [
    ("GET", "/api/v1/laan", 405), ("PUT", "/api/v1/produkter", 405), ("GET", "/api/v1/batch", 405),
    ("DELETE", "/healthz", 405), ("GET", "/finnes/ikke.html", 404), ("GET", "/../etc/passwd", 404)])
def test_methods_and_paths(server, method, path, status):
    r = requests.request(method, server.url + path, timeout=30)
    assert r.status_code == status
    assert r.headers["X-Content-Type-Options"] == "nosniff"


def test_slow_client_is_cut_and_the_server_stays_up(server):
    s = socket.create_connection(("127.0.0.1", server.port))
    s.sendall(b"POST /api/v1/laan HTTP/1.1\r\nHost: x\r\n")
    s.settimeout(10)
    start = time.monotonic()
    try:
        data = s.recv(1024)
        while data:
            data = s.recv(1024)
    except ConnectionResetError:
        pass
    assert time.monotonic() - start < 8
    s.close()
    assert server.get("/healthz").json() == {"status": "ok"}


def test_root_page_and_metrics(server):
    r = server.get("/")
    assert r.status_code == 200 and "text/html" in r.headers["Content-Type"]
    server.post("/api/v1/laan", {"inndata": LOANS[0][0]})
    m = server.get("/metrics").text
    assert re.search(r'mirvo_web_foresporsler_totalt\{endepunkt="/api/v1/laan",status="200"\} \d+', m)
    assert re.search(r"mirvo_web_laan_beregnet_totalt [1-9]", m)
    assert 'mirvo_web_varighet_sekunder_bucket{le="+Inf"}' in m


def test_openapi_describes_every_answer(server):
    import jsonschema
    doc = server.get("/openapi.json").json()
    assert doc["openapi"].startswith("3.1")
    schemas = doc["components"]["schemas"]

    def validate(instance, schema):
        jsonschema.Draft202012Validator({**schema, "components": doc["components"]}).validate(instance)

    for path, ops in doc["paths"].items():
        for method, op in ops.items():
            if method == "parameters":
                continue
            assert "200" in op["responses"], (path, method)
    examples = {
        "/api/v1/laan": {"inndata": LOANS[0][0]},
        "/api/v1/laan/plan": {"inndata": LOANS[0][0]},
        "/api/v1/portefolje": {"laan": [{"inndata": LOANS[0][0]}]},
        "/api/v1/rammelaan": {"inndata": {"ORDBEVILGNING": 1000000, "ORDRENTESATS": 6}},
        "/api/v1/priseksempel": {"inndata": LOANS[0][0]},
    }
    for path, body in examples.items():
        op = doc["paths"][path]["post"]
        validate(body, op["requestBody"]["content"]["application/json"]["schema"])
        r = server.post(path, body)
        assert r.status_code == 200, (path, r.text)
        validate(r.json(), op["responses"]["200"]["content"]["application/json"]["schema"])
    validate(server.get("/api/v1/produkter").json(), schemas["Produkter"])
    pid = server.get("/api/v1/produkter").json()["produkter"][0]["id"]
    r = server.post("/api/v1/produkter/%d/beregn" % pid, {})
    validate(r.json(), schemas["ProduktBeregning"] if r.status_code == 200 else schemas["Feil"])
    validate(server.post("/api/v1/laan", {"inndata": {"FOO": 1}}).json(), schemas["Feil"])
    # Every path answers (not 404, never 500).
    for path in doc["paths"]:
        p = path.replace("{id}", str(pid))
        method = "get" if "get" in doc["paths"][path] else "post"
        r = requests.request(method, server.url + p, json={} if method == "post" else None, timeout=30,
                             headers={"Content-Type": "application/json"} if method == "post" else {})
        assert r.status_code != 404 and r.status_code < 500, (path, r.status_code)


def test_sigterm_under_load_finishes_what_it_accepted(tmp_folder):
    s = Server(tmp=tmp_folder)
    lines = 20000
    body = ("\n".join(['{"LBELOP": 1000000, "RNTSATS": 4.5, "LOPETID": 20, "UTBDTO": "15.01.2025"}'] * lines) + "\n")
    result = {}

    def batch():
        r = requests.post(s.url + "/api/v1/batch", data=body.encode(), timeout=120,
                          headers={"Content-Type": "application/x-ndjson"})
        result["batch"] = (r.status_code, len(r.text.splitlines()))

    answers = []

    def load():
        session = requests.Session()
        while "stop" not in result:
            try:
                r = session.post(s.url + "/api/v1/laan", json={"inndata": LOANS[0][0]}, timeout=30)
                answers.append((r.status_code, r.json()["resultater"]["TERMBELOP"]))
            except requests.ConnectionError:
                break
    threads = [threading.Thread(target=batch)] + [threading.Thread(target=load) for _ in range(4)]
    for t in threads:
        t.start()
    time.sleep(0.5)
    code, out, err = s.stop()
    result["stop"] = True
    for t in threads:
        t.join()
    assert code == 0, err
    assert result["batch"] == (200, lines)
    assert answers and all(a == answers[0] for a in answers)
    # One access-log line per answer.
    assert len([l for l in out.splitlines() if " /api/v1/laan " in l]) >= len(answers)


def test_settings_file_and_cors(tmp_folder):
    settings = os.path.join(tmp_folder, "mirvo-web.conf")
    with open(settings, "w") as f:
        f.write("# the bank's site\ncors = https://www.banken.no\nmaks-kropp = 4096\n")
    s = Server("--innstillinger", settings, tmp=tmp_folder)
    try:
        allowed = requests.options(s.url + "/api/v1/laan", timeout=30, headers={
            "Origin": "https://www.banken.no", "Access-Control-Request-Method": "POST"})
        assert allowed.status_code == 204
        assert allowed.headers["Access-Control-Allow-Origin"] == "https://www.banken.no"
        assert "https://www.banken.no" in allowed.headers["Content-Security-Policy"]
        other = requests.post(s.url + "/api/v1/laan", json={"inndata": LOANS[0][0]}, timeout=30,
                              headers={"Origin": "https://evil.example"})
        assert other.status_code == 200 and "Access-Control-Allow-Origin" not in other.headers
        # The file's body limit holds.
        big = requests.post(s.url + "/api/v1/laan", json={"inndata": "x" * 5000}, timeout=30)
        assert big.status_code == 413
    finally:
        code, _, err = s.stop()
    assert code == 0, err

#!/bin/sh
# mirvo-sak pdf and csv as a batch user runs them: the report's text in the
# PDF, the schedule in the CSV, and bad input that writes nothing.
# A serial loan of 120 000 over one year, monthly, pays 10 000 on the
# principal each month: the balance falls 110 000, 100 000, ..., 0.
set -u
SAK="$1"
export MIRVO_OPPSETT="$2/data/Configurations.xml"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FEIL: $*"; exit 1; }
command -v pdftotext >/dev/null || fail "pdftotext mangler (poppler-utils)"

"$SAK" ny "$DIR/s.mvs" 2 || fail "ny"
for fv in LBELOP=120000 LOPETIDY=1 LOPETIDM=0 UTBDTO=15.01.2025 FORFDTO=15.02.2025 RNTSATS=6; do
    "$SAK" sett "$DIR/s.mvs" 1 "${fv%%=*}" "${fv#*=}" || fail "sett $fv"
done

# The full course of one schedule.
"$SAK" pdf "$DIR/s.mvs" "$DIR/s.pdf" --rapport StdForløp --detalj 99 2>"$DIR/e.txt" || fail "pdf: $(cat "$DIR/e.txt")"
pdftotext -layout "$DIR/s.pdf" "$DIR/s.txt" || fail "pdftotext"
grep -q "^ *Serielån *$" "$DIR/s.txt" || fail "tittel: $(head -5 "$DIR/s.txt")"
grep -q "Lånebeløp *120 000" "$DIR/s.txt" || fail "lånebeløp"
grep -q "Beregnet av Mirvo" "$DIR/s.txt" || fail "avslutning"
grep -q "Forløp med rentebuffer" "$DIR/s.txt" && fail "bare valgt rapport"
saldo=110000
for m in 02 03 04 05 06 07 08 09 10 11 12; do
    tekst=$(printf "%d %03d" $((saldo / 1000)) $((saldo % 1000)))
    grep -q "^ *Innbetaling *15\.$m\.2025 .* 10 000 .* $tekst *$" "$DIR/s.txt" || fail "rad 15.$m.2025 ($tekst)"
    saldo=$((saldo - 10000))
done
grep -q "^ *Innbetaling *15\.01\.2026 .* 10 000 .* 0 *$" "$DIR/s.txt" || fail "siste rad"
[ "$(grep -c "^ *Innbetaling " "$DIR/s.txt")" -eq 12 ] || fail "12 innbetalinger"

# Annual sums only.
"$SAK" pdf "$DIR/s.mvs" "$DIR/a.pdf" --rapport StdForløp --detalj 0 2>/dev/null || fail "pdf detalj 0"
pdftotext -layout "$DIR/a.pdf" - | grep -q "^ *Innbetaling " && fail "detalj 0 har innbetalinger"

# Two loans: every report, numbered titles, the combined report.
sed 's|<file>\(.*\)</file>|<file>\1\1</file>|' "$DIR/s.mvs" > "$DIR/to.mvs"
"$SAK" sett "$DIR/to.mvs" 2 LBELOP 60000 || fail "sett lån 2"
"$SAK" pdf "$DIR/to.mvs" "$DIR/to.pdf" 2>/dev/null || fail "pdf to lån"
pdftotext -layout "$DIR/to.pdf" "$DIR/to.txt"
for t in "LÅN 1: Serielån" "LÅN 2: Serielån" "SAMLET RAPPORT" "Nedbetalingsplan" "Forløp med rentebuffer" \
         "Forløp med skatteeffekt/nåverdi" "Terminbeløp vs nedbet.tid" "Samlet lånebeløp *180 000"; do
    grep -q "$t" "$DIR/to.txt" || fail "mangler «$t»"
done

# CSV: the schedule with the full course, CR LF, amounts without grouping,
# no sum rows, Windows-1252.
"$SAK" csv "$DIR/s.mvs" "$DIR/s.csv" 2>/dev/null || fail "csv"
head -1 "$DIR/s.csv" | grep -q "^Beskr\.;Dato;Innbetalt;Renter;Avdrag;Gebyr;Restgjeld.$" || fail "csv-hode: $(head -1 "$DIR/s.csv")"
[ "$(grep -c "$(printf '\r')\$" "$DIR/s.csv")" -eq "$(wc -l < "$DIR/s.csv")" ] || fail "CR LF"
grep -q "^Innbetaling;15.03.2025;[0-9]*;[0-9]*;10000;[0-9]*;100000.$" "$DIR/s.csv" || fail "csv-rad: $(sed -n 5p "$DIR/s.csv")"
grep -q "sum" "$DIR/s.csv" && fail "sumrader"
[ "$(grep -c "^Innbetaling;" "$DIR/s.csv")" -eq 12 ] || fail "12 innbetalinger i csv"
"$SAK" csv "$DIR/s.mvs" "$DIR/r.csv" --fane 1 2>/dev/null || fail "csv fane 1"
iconv -f WINDOWS-1252 -t UTF-8 "$DIR/r.csv" | head -1 | grep -q "^Beskr\.;Dato;Innbet\. ord\." || fail "csv fane 1 hode"

# Change rows as the "Endringer" window saves them: repayment-free from
# 15.05.2025, repaying again from 15.08.2025. The plan pays 10 000 a month
# until then, interest only for three terms at 90 000, and then the 90 000
# over the six terms left (15 000 each). The library cannot calculate the
# course at the higher rate: that course shows its message, every other
# part of the report is written, and the command succeeds with a note.
sed 's|<Changes/>|<Changes><change><field>AVDRAGFRI</field><value>1</value><date>15.05.2025</date></change><change><field>AVDRAGFRI</field><value>0</value><date>15.08.2025</date></change></Changes>|' \
    "$DIR/s.mvs" > "$DIR/fri.mvs"
grep -q "AVDRAGFRI" "$DIR/fri.mvs" || fail "endringsrader i saken"
"$SAK" pdf "$DIR/fri.mvs" "$DIR/fri.pdf" --detalj 99 2>"$DIR/e.txt" || fail "pdf med endringer: $(cat "$DIR/e.txt")"
grep -q "^mirvo-sak: merk: Serielån: Forløp med rentebuffer: Lånet løper for lenge! For lavt terminbeløp!$" "$DIR/e.txt" \
    || fail "merknad: $(cat "$DIR/e.txt")"
pdftotext -layout "$DIR/fri.pdf" "$DIR/fri.txt" || fail "pdftotext endringer"
grep -A1 "^ *Forløp med rentebuffer *$" "$DIR/fri.txt" |
    grep -q "^ *Forløpet kan ikke beregnes: Lånet løper for lenge! For lavt terminbeløp! *$" || fail "melding i rapporten"
for t in "^ *Serielån *$" "Lånebeløp *120 000" "Nedbetalingstid *1 år" "15.05.2025: Avdragsfri *Ja" \
         "15.08.2025: Avdragsfri *Nei" "^ *Nedbetalingsplan *$" "Forløp med skatteeffekt/nåverdi" "Beregnet av Mirvo"; do
    grep -q "$t" "$DIR/fri.txt" || fail "endringer: mangler «$t»"
done
for rad in "15.02.2025|10 000|110 000" "15.03.2025|10 000|100 000" "15.04.2025|10 000|90 000" \
           "15.05.2025|0|90 000" "15.06.2025|0|90 000" "15.07.2025|0|90 000" "15.08.2025|15 000|75 000" \
           "15.09.2025|15 000|60 000" "15.10.2025|15 000|45 000" "15.11.2025|15 000|30 000" \
           "15.12.2025|15 000|15 000" "15.01.2026|15 000|0"; do
    dato=${rad%%|*}; saldo=${rad##*|}; avdrag=${rad#*|}; avdrag=${avdrag%|*}
    # Beskr., Dato, Innbetalt, Renter, Avdrag, Gebyr (50 a term), Restgjeld.
    sed -n '/^ *Nedbetalingsplan *$/,/^ *Forløp med rentebuffer *$/p' "$DIR/fri.txt" |
        grep -q "^ *Innbetaling  *$dato  *[0-9 ]*  *[0-9]\{1,3\}  *$avdrag  *50  *$saldo *$" || fail "endringer: rad $dato"
done
[ "$(sed -n '/^ *Nedbetalingsplan *$/,/^ *Forløp med rentebuffer *$/p' "$DIR/fri.txt" | grep -c "^ *Innbetaling ")" -eq 12 ] \
    || fail "endringer: 12 innbetalinger"

# Bad input: a message, a failure code, nothing written, an old file kept.
"$SAK" pdf "$DIR/s.mvs" "$DIR/x.pdf" --rapport Ukjent 2>"$DIR/e.txt"; [ $? -eq 2 ] || fail "ukjent rapport: kode"
grep -q "ukjent rapport" "$DIR/e.txt" || fail "ukjent rapport: $(cat "$DIR/e.txt")"
[ -e "$DIR/x.pdf" ] && fail "ukjent rapport skrev fil"
"$SAK" csv "$DIR/s.mvs" "$DIR/x.csv" --fane 3 2>"$DIR/e.txt" && fail "fane 3 for nedbetalingslån"
grep -q "Rapport ikke støttet for eksport!" "$DIR/e.txt" || fail "fane 3: $(cat "$DIR/e.txt")"
echo gammel > "$DIR/fil"
"$SAK" pdf "$DIR/s.mvs" "$DIR/fil/x.pdf" 2>"$DIR/e.txt" && fail "umulig mål"
grep -q "Kan ikke skrive filen" "$DIR/e.txt" || fail "umulig mål: $(cat "$DIR/e.txt")"
"$SAK" csv "$DIR/s.mvs" "$DIR/fil/x.csv" 2>"$DIR/e.txt" && fail "umulig csv-mål"
grep -q "Kan ikke skrive filen" "$DIR/e.txt" || fail "umulig csv-mål: $(cat "$DIR/e.txt")"
"$SAK" sett "$DIR/s.mvs" 1 FORFDTO 15.01.2040 || fail "sett forfall"
cp "$DIR/s.pdf" "$DIR/gammel.pdf"
"$SAK" pdf "$DIR/s.mvs" "$DIR/s.pdf" 2>"$DIR/e.txt" && fail "lån med feil"
grep -q "Løpetid" "$DIR/e.txt" || fail "lån med feil: $(cat "$DIR/e.txt")"
cmp -s "$DIR/s.pdf" "$DIR/gammel.pdf" || fail "gammel PDF endret"
head -c 100 "$DIR/to.mvs" > "$DIR/halv.mvs"
"$SAK" pdf "$DIR/halv.mvs" "$DIR/h.pdf" 2>/dev/null && fail "skadet sak"
[ -e "$DIR/h.pdf" ] && fail "skadet sak skrev fil"
echo OK

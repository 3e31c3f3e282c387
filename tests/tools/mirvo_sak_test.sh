#!/bin/sh
# mirvo-sak end to end: new case, set a field, calculation text, key
# figures, re-save, and bad input that must leave the file alone.
set -u
SAK="$1"
export MIRVO_OPPSETT="$2/data/Configurations.xml"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FEIL: $*"; exit 1; }

"$SAK" ny "$DIR/a.mvs" 1 || fail "ny"
"$SAK" ny "$DIR/a.mvs" 1 2>/dev/null && fail "ny over en fil som finnes"
"$SAK" sett "$DIR/a.mvs" 1 LBELOP 1200000 || fail "sett"
"$SAK" sett "$DIR/a.mvs" 1 RNTSATS 4.5 || fail "sett rente"
"$SAK" grunnlag "$DIR/a.mvs" > "$DIR/g.txt" || fail "grunnlag"
grep -q "^LNTYPE=ANNUITET;LBELOP=1200000;RNTSATS=4,5;LOPETIDY=25;" "$DIR/g.txt" || fail "grunnlag: $(cat "$DIR/g.txt")"
"$SAK" nokkeltall "$DIR/a.mvs" > "$DIR/n.txt" || fail "nokkeltall"
grep -q "^Lån 1: Annuitetslån" "$DIR/n.txt" || fail "nokkeltall: $(cat "$DIR/n.txt")"
grep -q "^Terminbeløp: [0-9]" "$DIR/n.txt" || fail "terminbeløp: $(cat "$DIR/n.txt")"
grep -q "^Effektiv rente: [0-9]*,[0-9]* %" "$DIR/n.txt" || fail "effektiv rente: $(cat "$DIR/n.txt")"
"$SAK" nokkeltall --samlet "$DIR/a.mvs" > "$DIR/s.txt" || fail "samlet"
grep -q "^Effektiv rente: [0-9]" "$DIR/s.txt" || fail "samlet: $(cat "$DIR/s.txt")"
"$SAK" lagre "$DIR/a.mvs" "$DIR/b.mvs" || fail "lagre"
cmp -s "$DIR/a.mvs" "$DIR/b.mvs" || fail "lagre gir andre bytes"

# Bad input: non-zero exit, the file unchanged.
cp "$DIR/a.mvs" "$DIR/orig.mvs"
"$SAK" sett "$DIR/a.mvs" 2 LBELOP 1 2>/dev/null && fail "lån 2 finnes ikke"
"$SAK" sett "$DIR/a.mvs" 1 NOSUCH 1 2>/dev/null && fail "ukjent felt"
"$SAK" sett "$DIR/a.mvs" x LBELOP 1 2>/dev/null && fail "lånenummer"
"$SAK" ukjent "$DIR/a.mvs" 2>/dev/null && fail "ukjent kommando"
"$SAK" sett "$DIR/a.mvs" 1 LNTYPE "ANNUITET;AVDRFRIHETY=10" 2> "$DIR/e.txt" && fail "sett med ;"
grep -q "LNTYPE" "$DIR/e.txt" || fail "feiltekst for ;: $(cat "$DIR/e.txt")"
"$SAK" sett "$DIR/a.mvs" 1 LNTYPE "BALLONG" 2>/dev/null && fail "sett utenfor valglisten"
cmp -s "$DIR/a.mvs" "$DIR/orig.mvs" || fail "filen ble endret"
head -c 200 "$DIR/orig.mvs" > "$DIR/halv.mvs"
cp "$DIR/halv.mvs" "$DIR/halv0.mvs"
"$SAK" sett "$DIR/halv.mvs" 1 LBELOP 1 2> "$DIR/e.txt" && fail "halv fil"
grep -q "ufullstendig\|skadet" "$DIR/e.txt" || fail "feiltekst: $(cat "$DIR/e.txt")"
cmp -s "$DIR/halv.mvs" "$DIR/halv0.mvs" || fail "halv fil ble endret"
"$SAK" grunnlag "$DIR/finnes-ikke.mvs" 2>/dev/null && fail "manglende fil"

# A case of an earlier version (a settings file in Windows-1252): set a
# field, and the tool says which new file it wrote; the old file stays.
printf '[SaveID]\nProduct=Annuitetsl\345n\n[Initvalues]\nLBELOP=900000\nUTBDTO=15.01.2025\n' > "$DIR/gammel.sak"
cp "$DIR/gammel.sak" "$DIR/gammel0.sak"
"$SAK" sett "$DIR/gammel.sak" 1 LBELOP 950000 > "$DIR/o.txt" || fail "sett i gammel sak"
grep -q "lagret i den nye filen $DIR/gammel.mvs" "$DIR/o.txt" || fail "ny fil ikke nevnt: $(cat "$DIR/o.txt")"
cmp -s "$DIR/gammel.sak" "$DIR/gammel0.sak" || fail "gammel sak ble endret"
"$SAK" grunnlag "$DIR/gammel.mvs" | grep -q "LBELOP=950000;" || fail "ny fil mangler endringen"
# A new-format case says nothing of the kind.
"$SAK" sett "$DIR/a.mvs" 1 LBELOP 1200000 > "$DIR/o.txt" || fail "sett"
[ -s "$DIR/o.txt" ] && fail "melding for ny sak: $(cat "$DIR/o.txt")"
# An old case of a product this configuration lacks says so.
printf '[SaveID]\nProduct=Kassekonto\n[Initvalues]\nLBELOP=1\n' > "$DIR/ukjent.sak"
"$SAK" sett "$DIR/ukjent.sak" 1 LBELOP 2 2> "$DIR/e.txt" && fail "ukjent produkt"
grep -q "gjelder produktet «Kassekonto», som ikke finnes i produktoppsettet" "$DIR/e.txt" || fail "feiltekst: $(cat "$DIR/e.txt")"
grep -qi "xml" "$DIR/e.txt" && fail "xml-feil for gammel sak: $(cat "$DIR/e.txt")"
echo OK

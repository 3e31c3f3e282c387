#!/bin/sh
# mirvo-sak svar as a partner's integration test uses it: a hand-over file
# in, the answer out, the input untouched; bad input gives a message, a
# failure code and no answer. The program finds the configuration shipped
# beside it, never one in the current folder.
set -u
SAK="$1"
unset MIRVO_OPPSETT
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FEIL: $*"; exit 1; }
cd "$DIR" || fail "mappe"
# A configuration in the current folder that must not be read.
printf '<?xml version="1.0"?>\n<Oppsett/>\n' > Configurations.xml

inn() { printf '<?xml version="1.0" encoding="UTF-8"?>\n<mirvo>\n  <parametere>%s</parametere>\n</mirvo>\n' "$1"; }
inn "<lntype>ANNUITET</lntype><lbelop>2000000</lbelop><rntsats>5,25</rntsats><lopetid>20</lopetid><utbdto>15.01.2025</utbdto>" > inn.xml
cp inn.xml inn0.xml
"$SAK" svar inn.xml ut.xml || fail "svar"
cmp -s inn.xml inn0.xml || fail "innfilen ble endret"
grep -q "<lopetid>20aar</lopetid>" ut.xml || fail "lopetid: $(cat ut.xml)"
termbelop=$(sed -n 's/.*<termbelop>\([0-9,]*\)<\/termbelop>.*/\1/p' ut.xml)
[ -n "$termbelop" ] || fail "termbelop mangler: $(cat ut.xml)"
# The closed annuity formula for 240 monthly terms at 5,25 %.
awk -v t="$termbelop" 'BEGIN { r = 0.0525 / 12; a = 2000000 * r / (1 - (1 + r) ^ -240);
  gsub(",", ".", t); d = t - a; if (d < 0) d = -d; exit (d < 1 ? 0 : 1) }' || fail "termbelop $termbelop"
grep -q "<generated>[0-9-]*T[0-9:]*</generated>" ut.xml || fail "generated: $(cat ut.xml)"

# Bad input: a message naming the reason, exit code 1 and no answer file.
feil() {
  name="$1"; shift
  rm -f svar.xml
  "$SAK" svar "$name" svar.xml 2> e.txt && fail "$name ble godtatt"
  [ -e svar.xml ] && fail "$name ga svar"
  grep -q "$1" e.txt || fail "$name: $(cat e.txt)"
}
echo "ikke xml" > tekst.xml
feil tekst.xml "ikke lesbar XML"
feil finnes-ikke.xml "kan ikke åpnes"
inn "<lntype>BOLIG</lntype>" > bolig.xml
feil bolig.xml "Ingen produkt passer til lånetypen \"BOLIG\""
inn "<lntype>ANNUITET</lntype><lopetid>20</lopetid><lbelop>mye</lbelop>" > tall.xml
feil tall.xml "lbelop: \"mye\" er ikke et tall"
printf '<mirvo/>' > tom.xml
feil tom.xml "parametere"
"$SAK" svar inn.xml inn.xml 2> e.txt && fail "svar over innfilen"
cmp -s inn.xml inn0.xml || fail "innfilen ble overskrevet"
"$SAK" --oppsett finnes-ikke.xml svar inn.xml x.xml 2> e.txt && fail "manglende oppsett"
grep -q "Finner ikke produktoppsettet" e.txt || fail "oppsett: $(cat e.txt)"

# An old case file (a settings file) opens and calculates; saving it goes
# to a new ".mvs" name and leaves the old file as it was.
printf '[SaveID]\nProduct=Annuitetsl\345n\n[Initvalues]\nLBELOP=1500000\nRNTSATS=4,5\nLOPETIDY=20\nUTBDTO=15.01.2025\n' > gammel.mvs
cp gammel.mvs gammel0.mvs
"$SAK" grunnlag gammel.mvs > g.txt || fail "gammel sak: grunnlag"
grep -q "LBELOP=1500000;RNTSATS=4,5;LOPETIDY=20;" g.txt || fail "gammel sak: $(cat g.txt)"
"$SAK" nokkeltall gammel.mvs | grep -q "^Terminbeløp: [0-9]" || fail "gammel sak: nøkkeltall"
"$SAK" lagre gammel.mvs > l.txt || fail "gammel sak: lagre"
grep -q "lagret i den nye filen gammel-1.mvs" l.txt || fail "gammel sak: ny fil ikke nevnt: $(cat l.txt)"
cmp -s gammel.mvs gammel0.mvs || fail "den gamle saken ble skrevet over"
"$SAK" grunnlag gammel-1.mvs | grep -q "LBELOP=1500000;" || fail "gammel sak: ny fil"
echo OK

#!/bin/sh
# The tools under a TMPDIR they must never use: a folder every user can
# write, a link, and (as root) a folder of another user, each holding links
# another user placed under the names the programs write. The tools do
# their work; the folder and the file its links point to stay as they were.
# Arguments: mirvo-sak mirvo-rtf2pdf mirvo-oppsett mirvo-calc source-folder
set -u
SAK="$1"; RTF2PDF="$2"; OPPSETT="$3"; CALC="$4"; SRC="$5"
DIR=$(mktemp -d)
trap 'chmod -R u+w "$DIR" 2>/dev/null; rm -rf "$DIR"' EXIT
fail() { echo "FEIL: $*"; exit 1; }
cd "$DIR" || fail "mappe"
echo urørt > offer.txt
mkdir delt egen annen arbeid
chmod 1777 delt; chmod 700 egen
ln -s "$DIR/egen" lenke
unsafe="delt lenke"
if [ "$(id -u)" = 0 ] && chown 65534:65534 annen; then unsafe="$unsafe annen"; fi
for d in delt egen annen; do
  for n in mirvo_output.xml mirvo_input.xml report.rtf report.pdf Mirvo.log HelpFile.html "Låneberegning.pdf"; do
    ln -s "$DIR/offer.txt" "$d/$n"
  done
done
ls -la egen | awk '{print $1, $NF}' > egen.before
printf '<?xml version="1.0" encoding="UTF-8"?>\n<mirvo><parametere><lntype>ANNUITET</lntype><lbelop>1000000</lbelop><rntsats>4</rntsats><lopetid>20</lopetid><utbdto>15.01.2025</utbdto></parametere></mirvo>\n' > arbeid/inn.xml
for bad in $unsafe; do
  export TMPDIR="$DIR/$bad"
  before=$(ls -la "$TMPDIR/" | awk '{print $1, $NF}')
  "$SAK" svar arbeid/inn.xml arbeid/ut.xml || fail "$bad: svar"
  "$SAK" lagre arbeid/inn.xml > /dev/null 2>&1
  "$RTF2PDF" "$SRC/tests/app/rtf/data/betalingsplan_mal.rtf" arbeid/mal.pdf > /dev/null 2>&1 || fail "$bad: rtf2pdf"
  "$CALC" "LBELOP=1000000;RNTSATS=4;LOPETID=20;UTBDTO=15.01.2025" TERMBELOP > /dev/null || fail "$bad: calc"
  "$OPPSETT" --programmappe arbeid --oppsettmappe arbeid tilbakestill > /dev/null 2>&1
  after=$(ls -la "$TMPDIR/" | awk '{print $1, $NF}')
  [ "$before" = "$after" ] || fail "$bad ble endret: $after"
  [ "$(cat offer.txt)" = urørt ] || fail "$bad: offer.txt ble skrevet"
  ls -la egen | awk '{print $1, $NF}' | cmp -s - egen.before || fail "$bad: egen ble endret"
done
echo OK

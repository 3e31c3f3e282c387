#!/bin/sh
# mirvo-sak with names that are not case or hand-over files of a sensible
# size: an endless device, a FIFO no one writes, a folder, a file far larger
# than any case. Each is refused at once with a message naming it, exit
# code 1 and no answer, instead of reading without end or waiting.
set -u
SAK="$1"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FEIL: $*"; exit 1; }
cd "$DIR" || fail "mappe"
mkfifo fifo.xml
mkdir mappe.xml
head -c 17000000 /dev/zero | tr '\0' 'x' > stor.xml

refused() {
  what="$1"; name="$2"; reason="$3"; shift 3
  rm -f svar.xml
  timeout 20 "$SAK" "$@" > /dev/null 2> e.txt
  rc=$?
  [ "$rc" -eq 1 ] || fail "$what $name: kode $rc $(cat e.txt)"
  [ -e svar.xml ] && fail "$what $name ga svar"
  grep -q "$name" e.txt || fail "$what $name: filen er ikke nevnt: $(cat e.txt)"
  grep -q "$reason" e.txt || fail "$what $name: $(cat e.txt)"
}
for cmd in grunnlag svar; do
  set -- "$cmd"
  [ "$cmd" = svar ] && out=svar.xml || out=
  refused "$cmd" /dev/zero "ikke en vanlig fil" "$cmd" /dev/zero $out
  refused "$cmd" fifo.xml "ikke en vanlig fil" "$cmd" fifo.xml $out
  refused "$cmd" mappe.xml "er en mappe" "$cmd" mappe.xml $out
  refused "$cmd" stor.xml "for stor (mer enn 16 MB)" "$cmd" stor.xml $out
done
echo OK

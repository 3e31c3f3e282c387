#!/bin/sh
# mirvo-sak and the values it hands the library: --version, a value with a
# zero character refused (naming the field) rather than a loan calculated
# without the fields after it, and the pair the library refused named before
# its message.
set -u
SAK="$1"
VERSION="$3"
export MIRVO_OPPSETT="$2/data/Configurations.xml"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FEIL: $*"; exit 1; }

[ "$("$SAK" --version)" = "mirvo-sak $VERSION" ] || fail "--version: $("$SAK" --version 2>&1)"

"$SAK" ny "$DIR/a.mvs" 1 || fail "ny"
"$SAK" sett "$DIR/a.mvs" 1 LBELOP 1200000 || fail "sett"
"$SAK" sett "$DIR/a.mvs" 1 RNTSATS 4.5 || fail "sett rente"

# The case file with a value changed behind the program's back: $1 the
# value as the file holds it, $2 what takes its place (printf format).
endret() {
    python3 - "$DIR/a.mvs" "$DIR/$3" "$1" "$2" <<'PY'
import sys
src, dst, old, new = sys.argv[1:]
data = open(src, "rb").read()
assert data.count(old.encode()) >= 1, old
open(dst, "wb").write(data.replace(old.encode(), new.encode().decode("unicode_escape").encode("latin-1"), 1))
PY
}

# A zero character after the loan amount: the case is refused as it is
# read, naming the field, so no command calculates the loan without what
# follows it.
endret "1200000" "1200000\\x00" null.mvs || fail "null.mvs"
for kommando in grunnlag nokkeltall; do
    out=$("$SAK" $kommando "$DIR/null.mvs" 2>&1 >/dev/null)
    rc=$?
    [ $rc -eq 1 ] || fail "$kommando med nulltegn: kode $rc «$out»"
    case "$out" in *"(LBELOP)"*"nulltegn er ikke tillatt"*) ;; *) fail "$kommando: «$out»" ;; esac
done

# A first due date no calendar has, which the case file takes as a date
# text: the library's message after the pair it refused.
python3 - "$DIR/a.mvs" "$DIR/dato.mvs" <<'PY' || fail "dato.mvs"
import re, sys
data = open(sys.argv[1], encoding="utf-8").read()
data, n = re.subn(r"(<FORFDTO[^>]*>)[^<]*", r"\g<1>31.02.2027", data)
assert n == 1
open(sys.argv[2], "w", encoding="utf-8").write(data)
PY
out=$("$SAK" nokkeltall "$DIR/dato.mvs" 2>&1 >/dev/null)
rc=$?
[ $rc -eq 1 ] || fail "ugyldig forfallsdato: kode $rc «$out»"
[ "$out" = "mirvo-sak: Lån 1: FORFDTO=31.02.2027: Ugyldig forfallsdato!" ] || fail "ugyldig forfallsdato: «$out»"
echo OK

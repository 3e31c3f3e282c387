#!/bin/sh
# mirvo-calc and its input: --version, the pair the library refused named
# before the library's message, and a zero character (only standard input
# can carry one) refused with the field named instead of cutting the input.
set -u
CALC="$1"
VERSION="$2"
fail() { echo "FEIL: $*"; exit 1; }

[ "$("$CALC" --version)" = "mirvo-calc $VERSION" ] || fail "--version: $("$CALC" --version 2>&1)"

# Arguments | what standard error must say (exit code 1 for each).
while IFS='|' read -r args expected; do
    [ -z "$args" ] && continue
    # shellcheck disable=SC2086
    eval "set -- $args"
    got=$("$CALC" "$@" EFFRNT 2>&1 >/dev/null)
    rc=$?
    [ $rc -eq 1 ] || fail "$args: kode $rc"
    [ "$got" = "$expected" ] || fail "$args: «$got», ventet «$expected»"
done <<'CASES'
'LBELOP=1000000;RNTSATS=4,5;FOO=1;LOPETID=25'|FOO=1: Ukjent felt!
'LBELOP=1000000;UTBDTO=31.13.2025'|UTBDTO=31.13.2025: Ugyldig utbetalingsdato!
'LBELOP=1000000;LNTYPE=BALLONG;FOO=1'|LNTYPE=BALLONG: Feil lånetype!
--laan 'LBELOP=500000' --laan 'LBELOP=1;LNTYPE=Q'|lån 2: LNTYPE=Q: Feil lånetype!
CASES

# The framework loan names its pair too.
got=$("$CALC" --ramme 'ORDBEVILGNING=1000000;NOSUCH=1' FORLOP 2>&1 >/dev/null)
case "$got" in "NOSUCH=1: "*) ;; *) fail "rammelån: «$got»" ;; esac

# A zero character: the loan is not calculated without its repayment-free
# years; the field is named.
out=$(printf 'LBELOP=1000000;RNTSATS=3;LOPETID=10;UTBDTO=15.01.2025\000;AVDRFRIHETY=10' | "$CALC" - TERMBELOP 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "nulltegn: kode $rc, «$out»"
case "$out" in "mirvo-calc: Feltet UTBDTO inneholder et nulltegn"*) ;; *) fail "nulltegn: «$out»" ;; esac
echo OK

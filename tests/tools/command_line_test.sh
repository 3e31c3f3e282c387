#!/bin/sh
# Every program answers --version and --help on standard output with exit
# code 0, without a display and without starting anything: no window, no
# calculation, nothing on standard error.
# Usage: command_line_test.sh <version> <name>=<program> ...
set -eu
version=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvo-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FEIL: $*" >&2; failures=$((failures + 1)); }

# Without any window system: a program that tried to open a window would
# stop with its no-display message (and code 2) or hang until the timeout.
run() {
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" \
        timeout 30 "$@" >"$work/out" 2>"$work/err")
}

for pair in "$@"; do
    name=${pair%%=*}
    program=${pair#*=}
    case $program in /*) ;; *) program=$PWD/$program ;; esac
    for option in --version --help; do
        rc=0
        run "$program" "$option" || rc=$?
        [ "$rc" -eq 0 ] || fail "$name $option: kode $rc: $(cat "$work/err")"
        [ -s "$work/err" ] && fail "$name $option skrev på standard feil: $(cat "$work/err")"
        case $option in
            --version)
                [ "$(cat "$work/out")" = "$name $version" ] ||
                    fail "$name --version skrev «$(cat "$work/out")», ventet «$name $version»" ;;
            --help)
                head -1 "$work/out" | grep -q "^Bruk: " || fail "$name --help begynner ikke med Bruk:"
                grep -q -- "--version" "$work/out" || fail "$name --help nevner ikke --version" ;;
        esac
    done
    # Nothing was left behind by either answer.
    leftovers=$(cd "$work" && ls -A | grep -v -x -e out -e err || true)
    [ -z "$leftovers" ] || fail "$name etterlot $leftovers"
done

[ "$failures" -eq 0 ] || exit 1
echo OK

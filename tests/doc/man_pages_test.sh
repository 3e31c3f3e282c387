#!/bin/sh
# The built manual pages read as man and lintian read them: no warning from
# man or groff, a NAME line that lexgrog (whatis) understands, the version
# filled in, the compressed copy the same page. The mirvo32(3) page carries
# what mirvo-calc lists (when it can list it) in its marked places.
# Usage: man_pages_test.sh <version> <mirvo-calc> <page> ...
set -eu
version=$1
calc=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvo-man-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FEIL: $*" >&2; failures=$((failures + 1)); }
export LC_ALL=C.UTF-8 MANWIDTH=80

for page in "$@"; do
    file=${page##*/}
    name=${file%.*}
    section=${file##*.}
    [ -f "$page" ] || { fail "$file er ikke bygget"; continue; }
    # As lintian runs man on a page.
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/err" || fail "$file: man feilet"
    [ -s "$work/err" ] && fail "$file: $(cat "$work/err")"
    groff -man -Tutf8 -K utf8 -ww -z "$page" 2>"$work/err" || fail "$file: groff feilet"
    [ -s "$work/err" ] && fail "$file: $(cat "$work/err")"
    lexgrog "$page" >"$work/whatis" 2>&1 || fail "$file: lexgrog forstår ikke NAVN: $(cat "$work/whatis")"
    grep -q "\"$name - " "$work/whatis" || fail "$file: whatis-linjen er «$(cat "$work/whatis")»"
    th=$(grep -m1 "^\.TH " "$page" | sed 's/\\-/-/g')
    upper=$(printf '%s' "$name" | tr 'a-z' 'A-Z')
    case "$th" in
        ".TH $upper $section "*"\"Mirvo $version\""*) ;;
        *) fail "$file: .TH-linjen er «$th»" ;;
    esac
    grep -q "@MIRVO_[A-Z_]*@" "$page" && fail "$file: en plassholder er ikke fylt ut"
    gzip -dc "$page.gz" | cmp -s - "$page" || fail "$file.gz er ikke den samme siden"
done

# mirvo32(3): a marked place holds what mirvo-calc writes for its options
# once mirvo-calc knows them, and a pointer to them before that.
for page in "$@"; do
    [ "${page##*/}" = mirvo32.3 ] || continue
    help=$("$calc" --help)
    for options in "--felter --roff" "--resultater --roff"; do
        open=".\\\" <<$options>>"
        close=".\\\" <</$options>>"
        OPEN=$open CLOSE=$close awk '$0 == ENVIRON["CLOSE"] { f = 0 } f { print } $0 == ENVIRON["OPEN"] { f = 1 }' \
            "$page" >"$work/place"
        [ -s "$work/place" ] || { fail "mirvo32.3: stedet for «$options» er tomt eller mangler"; continue; }
        first=${options%% *}
        if printf '%s\n' "$help" | grep -q -- "$first"; then
            # shellcheck disable=SC2086
            listed=$("$calc" $options) || fail "mirvo-calc $options feilet"
            [ "$listed" = "$(cat "$work/place")" ] || fail "mirvo32.3: stedet for «$options» er ikke det mirvo-calc skriver"
        else
            grep -q -- "mirvo\\\\-calc \\\\-\\\\-${first#--}" "$work/place" ||
                fail "mirvo32.3: stedet for «$options» viser ikke til mirvo-calc $first"
        fi
    done
done

[ "$failures" -eq 0 ] || exit 1
echo OK

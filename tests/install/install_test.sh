#!/bin/sh
# Installs the build into a temporary prefix and uses it as outsiders do: the
# README's C example built with pkg-config and with the CMake package, the
# installed mirvo-calc, the Python binding and the program, also after the
# installed tree has been moved.
# Usage: install_test.sh <build folder> <source folder> <python3>
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
python=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvo-install-XXXXXX")
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FEIL: $*" >&2; exit 1; }

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name mirvo32.pc)
[ -n "$pc" ] || fail "mirvo32.pc er ikke installert"
libdir=$(dirname "$(dirname "$pc")")
[ -e "$libdir/libmirvo32.so.3" ] && [ -L "$libdir/libmirvo32.so" ] || fail "libmirvo32.so.3 og lenken libmirvo32.so mangler"

# The term amount of the README's loan by the annuity formula: 1,000,000 over
# 300 months at 4.5 % a year, rounded to whole kroner.
expected=$(awk 'BEGIN { r = 0.045 / 12; printf "%.0f", 1000000 * r / (1 - (1 + r) ^ -300) }')
[ "$expected" = 5558 ] || fail "annuitetsformelen gir $expected"

# 1. The README's C example, built with pkg-config.
awk '/^## Using the library from C/ { f = 1 } f && /^```c$/ { p = 1; next } p && /^```$/ { exit } p' \
    "$src/README.md" > "$work/demo.c"
grep -q MVinitialize "$work/demo.c" || fail "fant ikke C-eksempelet i README.md"
# shellcheck disable=SC2046
cc -Wall -Werror -o "$work/demo" "$work/demo.c" $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs mirvo32)
out=$(LD_LIBRARY_PATH="$libdir" "$work/demo")
[ "$out" = "Terminbeløp: $expected" ] || fail "C-eksempelet (pkg-config) skrev «$out»"

# 2. The same example through find_package(Mirvo32).
cmake -S "$src/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
      -DDEMO_SOURCE="$work/demo.c" >/dev/null
cmake --build "$work/consumer" >/dev/null
out=$("$work/consumer/demo")
[ "$out" = "Terminbeløp: $expected" ] || fail "C-eksempelet (CMake) skrev «$out»"

# 3. The program folder: the program, its tools and its files; commands on the path.
for f in Mirvo mirvo-calc stdCfg.id Configurations.xml AvailableFields.xml; do
    [ -f "$prefix/lib/mirvo/$f" ] || fail "lib/mirvo/$f mangler"
done
[ "$(readlink "$prefix/bin/mirvo")" = ../lib/mirvo/Mirvo ] || fail "bin/mirvo peker ikke på programmet"
for f in applications/kavelin-mirvo.desktop mime/packages/kavelin-mirvo-mvs.xml icons/hicolor/scalable/apps/mirvo.svg; do
    [ -f "$prefix/share/$f" ] || fail "share/$f mangler"
done
# The calculation service: its unit and the page's folder beside it.
if [ -f "$prefix/lib/mirvo/mirvo-web" ]; then
    [ -f "$prefix/lib/systemd/system/mirvo-web.service" ] || fail "lib/systemd/system/mirvo-web.service mangler"
    [ -f "$prefix/lib/mirvo/www/index.html" ] || fail "lib/mirvo/www/index.html mangler"
    [ "$(readlink "$prefix/bin/mirvo-web")" = ../lib/mirvo/mirvo-web ] || fail "bin/mirvo-web peker ikke på tjenesten"
fi
for f in "$prefix"/lib/mirvo/*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    runpath=$(readelf -d "$f" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
    case "$runpath" in
        *"$build"*|"") fail "$f har kjørestien «$runpath»" ;;
        '$ORIGIN'*) ;;
        *) fail "$f har kjørestien «$runpath»" ;;
    esac
done

# 4. The installed tree moved elsewhere still works without any search path.
mv "$prefix" "$work/flyttet"
prefix=$work/flyttet
unset LD_LIBRARY_PATH MIRVO32_LIBRARY || true
out=$("$prefix/bin/mirvo-calc" "LBELOP=1000000;RNTSATS=4,5;LOPETID=25;UTBDTO=01.02.2025" TERMBELOP)
[ "$out" = "$expected" ] || fail "mirvo-calc skrev «$out»"
out=$(cd "$work" && PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$prefix/lib/python3/dist-packages" "$python" -c \
    "import mirvo; print(mirvo.Loan(LBELOP=1000000, RNTSATS=4.5, LOPETID=25, UTBDTO='15.01.2025').result('EFFRNT'))")
[ "$out" = 4.593 ] || fail "Python-bindingen skrev «$out»"

# 5. The installed program starts, and leaves the registration with the
# desktop to its package: nothing is written into the user's data folder.
home=$work/home
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/mirvo" /LOGG >/dev/null 2>&1 &
program_pid=$!
i=0
until grep -qs "Hovedvinduet er vist" "$prefix/lib/mirvo/Mirvo.log"; do
    i=$((i + 1))
    [ $i -le 600 ] && kill -0 "$program_pid" 2>/dev/null || fail "programmet startet ikke: $(cat "$prefix/lib/mirvo/Mirvo.log" 2>/dev/null)"
    sleep 0.1
done
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
[ ! -e "$home/.local/share/applications" ] && [ ! -e "$home/.local/share/mime" ] ||
    fail "det installerte programmet registrerte seg i hjemmekatalogen"
echo OK

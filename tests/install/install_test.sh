#!/bin/sh
# Installs the build into a temporary prefix and uses it as outsiders do: the
# README's C example built with pkg-config and with the CMake package, the
# installed mirvo-calc, the Python binding and the program, also after the
# installed tree has been moved. Then the program as its package lays it out,
# with the bank's settings in etc/mirvo and the log in var/log/mirvo, under a
# temporary root.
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
[ "$libdir" = "$prefix/lib/$(cc -print-multiarch)" ] || fail "biblioteket ligger i $libdir, ikke i multiarch-mappen"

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
# A manual page for every command and for the library; the movable tree has
# its settings in its program folder, not in the system's places.
for f in "$prefix"/bin/*; do
    [ -f "$prefix/share/man/man1/${f##*/}.1.gz" ] || fail "${f##*/} har ingen manualside"
done
[ -f "$prefix/share/man/man3/mirvo32.3.gz" ] || fail "mirvo32(3) mangler"
[ ! -e "$prefix/lib/mirvo/Mirvo.dir" ] && [ ! -e "$prefix/etc" ] && [ ! -e "$prefix/var" ] ||
    fail "en installasjon i et prefiks fikk systemets mapper"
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
# show_window <program> <log>: starts the program with its log, waits until
# the log says the main window is shown, and ends it.
show_window() {
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share QT_QPA_PLATFORM=offscreen \
        "$1" /LOGG >/dev/null 2>&1 &
    program_pid=$!
    i=0
    until grep -qs "Hovedvinduet er vist" "$2"; do
        i=$((i + 1))
        [ $i -le 600 ] && kill -0 "$program_pid" 2>/dev/null || fail "$1 startet ikke: $(cat "$2" 2>/dev/null)"
        sleep 0.1
    done
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}
show_window "$prefix/bin/mirvo" "$prefix/lib/mirvo/Mirvo.log"
[ ! -e "$home/.local/share/applications" ] && [ ! -e "$home/.local/share/mime" ] ||
    fail "det installerte programmet registrerte seg i hjemmekatalogen"

# 6. The program as its package installs it, under a temporary root: the
# redirect file names /etc/mirvo/ as the configuration folder and the program
# folder's Mirvo.ini and Mirvo.log lead to /etc/mirvo and /var/log/mirvo.
# Those absolute places are moved into the root here, so the program and
# mirvo-oppsett find the bank's settings through them as on a real system.
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr --component library >/dev/null
DESTDIR=$root cmake --install "$build" --prefix /usr --component program >/dev/null
programdir=$root/usr/lib/mirvo
[ "$(readlink "$programdir/Mirvo.ini")" = /etc/mirvo/Mirvo.ini ] || fail "lib/mirvo/Mirvo.ini viser ikke til /etc/mirvo/Mirvo.ini"
[ "$(readlink "$programdir/Mirvo.log")" = /var/log/mirvo/Mirvo.log ] || fail "lib/mirvo/Mirvo.log viser ikke til /var/log/mirvo"
tr -d '\r' < "$programdir/Mirvo.dir" | grep -qx "LocalPath=/etc/mirvo/" || fail "Mirvo.dir angir ikke /etc/mirvo/"
[ -f "$root/etc/mirvo/Mirvo.ini" ] && [ -d "$root/var/log/mirvo" ] || fail "etc/mirvo/Mirvo.ini eller var/log/mirvo mangler"
printf '[Path]\nLocalPath=%s/etc/mirvo/\n' "$root" > "$programdir/Mirvo.dir"
ln -sfn "$root/etc/mirvo/Mirvo.ini" "$programdir/Mirvo.ini"
ln -sfn "$root/var/log/mirvo/Mirvo.log" "$programdir/Mirvo.log"
listing() { (cd "$programdir" && for f in * .[!.]*; do [ -e "$f" ] || [ -L "$f" ] && echo "$f $(readlink "$f")"; done; cat Mirvo.dir); }
before=$(listing)

# The bank's own configuration, which a backup takes.
cp "$programdir/Configurations.xml" "$root/etc/mirvo/custom_Configurations.xml"
# The shipped settings name no server; the message names the settings file.
out=$("$programdir/mirvo-oppsett" sikkerhetskopi 2>&1) && fail "mirvo-oppsett lyktes uten server: $out"
case "$out" in *"Konfigurasjonsserveren er ikke satt opp."*) ;; *) fail "mirvo-oppsett uten server skrev «$out»" ;; esac
# The bank's server, set in /etc/mirvo/Mirvo.ini, is the one it tries (a
# closed port here).
sed -i -e 's/^;CfgHost=.*/CfgHost=127.0.0.1/' -e 's/^;CfgPort=.*/CfgPort=1/' "$root/etc/mirvo/Mirvo.ini"
out=$("$programdir/mirvo-oppsett" sikkerhetskopi 2>&1) && fail "mirvo-oppsett lyktes mot en lukket port: $out"
case "$out" in *"Kunne ikke koble opp for registrering på 127.0.0.1:1."*) ;; *) fail "mirvo-oppsett skrev «$out»" ;; esac
rm "$root/etc/mirvo/custom_Configurations.xml"

# The program starts with the configuration folder etc/mirvo and writes its
# log through the link into var/log/mirvo.
show_window "$programdir/Mirvo" "$root/var/log/mirvo/Mirvo.log"
# Nothing in the program folder changed: the settings file is still the
# link, and no file was added.
[ "$(listing)" = "$before" ] || fail "programmappen ble endret: $(listing)"
grep -q "^CfgHost=127.0.0.1" "$root/etc/mirvo/Mirvo.ini" || fail "etc/mirvo/Mirvo.ini mistet bankens innstilling"
echo OK

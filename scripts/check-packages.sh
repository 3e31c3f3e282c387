#!/bin/sh
# Checks the Debian packages CPack made (`make package` runs it before
# lintian): what each holds, the control fields that tie them together, the
# maintainer scripts, and the hardening of every program and library.
# Usage: check-packages.sh <folder with the .deb files>
set -eu
dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvo-packages-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FEIL: $*" >&2; failures=$((failures + 1)); }

deb() {
    set -- "$dir"/"$1"_*.deb
    [ -f "$1" ] || { echo "FEIL: pakken ${1##*/} mangler" >&2; exit 1; }
    echo "$1"
}
lib=$(deb libmirvo32-3)
dev=$(deb libmirvo32-dev)
program=$(deb mirvo)
python=$(deb python3-mirvo)

field() { dpkg-deb -f "$1" "$2"; }
has_path() { dpkg-deb -c "$1" | awk '{print $6}' | grep -qx "$2"; }
link_of() { dpkg-deb -c "$1" | awk -v p="$2" '$6 == p && $7 == "->" {print $8}'; }

# The library in the multiarch folder, with the trigger and the shlibs file
# that make programs built against it depend on its ABI version.
arch_dir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
has_path "$lib" "./$arch_dir/libmirvo32.so.3" || fail "libmirvo32.so.3 ligger ikke i $arch_dir"
has_path "$dev" "./$arch_dir/libmirvo32.so" || fail "lenken libmirvo32.so ligger ikke i $arch_dir"
has_path "$dev" "./$arch_dir/pkgconfig/mirvo32.pc" || fail "mirvo32.pc ligger ikke i $arch_dir/pkgconfig"
for p in "$lib" "$dev" "$program" "$python"; do
    name=$(field "$p" Package)
    mkdir -p "$work/control/$name"
    dpkg-deb -e "$p" "$work/control/$name"
    for script in preinst postinst prerm postrm; do
        f=$work/control/$name/$script
        if [ -f "$f" ] && grep -q ldconfig "$f"; then fail "$name: $script kaller ldconfig (det gjør triggeren)"; fi
    done
done
[ "$(cat "$work/control/libmirvo32-3/shlibs" 2>/dev/null)" = "libmirvo32 3 libmirvo32-3 (>= 3.0)" ] ||
    fail "libmirvo32-3: shlibs er «$(cat "$work/control/libmirvo32-3/shlibs" 2>/dev/null)»"
grep -qx "activate-noawait ldconfig" "$work/control/libmirvo32-3/triggers" 2>/dev/null ||
    fail "libmirvo32-3: triggeren for ldconfig mangler"

# Dependencies: on the library's ABI version, not on this build's exact one
# (the development files go with their library's exact version).
for p in "$program" "$python"; do
    depends=$(field "$p" Depends)
    case "$depends" in
        *"libmirvo32-3 (>= 3.0)"*) ;;
        *) fail "$(field "$p" Package): Depends er «$depends»" ;;
    esac
    case "$depends" in *"libmirvo32-3 (= "*) fail "$(field "$p" Package): krever nøyaktig versjon: «$depends»" ;; esac
done
case "$(field "$dev" Depends)" in
    *"libmirvo32-3 (= $(field "$lib" Version))"*) ;;
    *) fail "libmirvo32-dev: Depends er «$(field "$dev" Depends)»" ;;
esac
case ", $(field "$program" Recommends), " in
    *", xdg-utils, "*) ;;
    *) fail "mirvo: Recommends er «$(field "$program" Recommends)»" ;;
esac

# The bank's settings: a conffile in /etc/mirvo that the program folder's
# settings file leads to, the redirect file naming /etc/mirvo as the
# configuration folder, and the log in /var/log/mirvo.
grep -qx /etc/mirvo/Mirvo.ini "$work/control/mirvo/conffiles" 2>/dev/null ||
    fail "mirvo: /etc/mirvo/Mirvo.ini er ikke en conffile"
has_path "$program" ./etc/mirvo/Mirvo.ini || fail "mirvo: /etc/mirvo/Mirvo.ini mangler"
[ "$(link_of "$program" ./usr/lib/mirvo/Mirvo.ini)" = /etc/mirvo/Mirvo.ini ] ||
    fail "mirvo: /usr/lib/mirvo/Mirvo.ini viser ikke til /etc/mirvo/Mirvo.ini"
[ "$(link_of "$program" ./usr/lib/mirvo/Mirvo.log)" = /var/log/mirvo/Mirvo.log ] ||
    fail "mirvo: /usr/lib/mirvo/Mirvo.log viser ikke til /var/log/mirvo/Mirvo.log"
has_path "$program" ./var/log/mirvo/ || fail "mirvo: /var/log/mirvo mangler"
mkdir -p "$work/root"
for p in "$lib" "$program"; do dpkg-deb -x "$p" "$work/root"; done
tr -d '\r' < "$work/root/usr/lib/mirvo/Mirvo.dir" | grep -qx "LocalPath=/etc/mirvo/" ||
    fail "mirvo: Mirvo.dir angir ikke /etc/mirvo/ som konfigurasjonsmappe"
grep -q "^\[Deployment\]" "$work/root/etc/mirvo/Mirvo.ini" || fail "mirvo: /etc/mirvo/Mirvo.ini har ingen [Deployment]"

# A manual page for every command and for the library.
for p in "$program"; do
    for cmd in $(dpkg-deb -c "$p" | awk '{print $6}' | sed -n 's|^\./usr/bin/||p'); do
        has_path "$p" "./usr/share/man/man1/$cmd.1.gz" || fail "$cmd har ingen manualside"
    done
done
has_path "$dev" ./usr/share/man/man3/mirvo32.3.gz || fail "mirvo32(3) mangler"

# Debian's hardening in every program and library shipped: PIE, the stack
# protector, read-only relocations and immediate binding by hardening-check.
# The control-flow marks (IBT, SHSTK) are left out: Debian 12's C start files
# carry none, so no program linked there has them (its own neither), though
# the code is compiled for them.
#
# Checked buffer functions (_FORTIFY_SOURCE) show only where the compiler
# left a checked call. A program whose calls were all proved safe or cannot
# be checked (memmove, memcpy and memset of containers and structures, whose
# sizes the compiler either proves or knows only at run time; read into a
# buffer of known size) has none, which hardening-check reports
# as "only unprotected functions"; any other unchecked function fails, and
# the programs together must hold checked calls.
elves=""
for f in "$work/root/$arch_dir"/libmirvo32.so.* "$work/root"/usr/lib/mirvo/*; do
    if [ -f "$f" ] && [ ! -L "$f" ] && head -c 4 "$f" | grep -q "ELF"; then elves="$elves $f"; fi
done
[ -n "$elves" ] || fail "fant ingen programmer å sjekke"
# shellcheck disable=SC2086
if ! out=$(hardening-check --nocfprotection --nofortify $elves 2>&1); then
    echo "$out" | sed "s|$work/root||" >&2
    fail "hardening-check"
fi
checked=0
for f in $elves; do
    out=$(hardening-check --verbose --nocfprotection "$f" 2>&1 || true)
    case "$out" in
        *"Fortify Source functions: yes"*) checked=$((checked + 1)) ;;
        *"Fortify Source functions: unknown"*) ;;
        *)
            others=$(echo "$out" | sed -n 's/^[[:space:]]*unprotected: //p' | grep -v -x -e memmove -e memcpy -e memset -e read || true)
            [ -z "$others" ] || fail "${f#"$work/root"} kaller ukontrollert: $(echo "$others" | tr '\n' ' ')" ;;
    esac
done
[ "$checked" -gt 0 ] || fail "ingen kontrollerte kall (_FORTIFY_SOURCE) i noe program"

# Installed, upgraded and purged as dpkg does it, in a root of its own (root
# may install there; the packages' scripts run with DPKG_ROOT): the bank's
# settings survive an upgrade, and a purge takes them and the log away.
if [ "$(id -u)" -eq 0 ] && [ -f "$work/control/mirvo/conffiles" ]; then
    droot=$work/dpkg
    mkdir -p "$droot/var/lib/dpkg/updates" "$droot/var/lib/dpkg/info"
    : > "$droot/var/lib/dpkg/status"
    dpkg_in_root() {
        if ! dpkg --root="$droot" --log="$work/dpkg.log" --force-depends --force-script-chrootless \
             --force-confold --force-confdef "$@" >"$work/dpkg.out" 2>&1; then
            cat "$work/dpkg.out" >&2
            fail "dpkg $*"
        fi
    }
    dpkg_in_root -i "$lib" "$program"
    printf '[Deployment]\rCfgHost=ftp.bank.example\r' > "$droot/etc/mirvo/Mirvo.ini"
    # The same package as a newer version.
    dpkg-deb -R "$program" "$work/next"
    sed -i 's/^Version: .*/&+1/' "$work/next/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$work/next" "$work/next.deb" >/dev/null
    dpkg_in_root -i "$work/next.deb"
    grep -q "CfgHost=ftp.bank.example" "$droot/etc/mirvo/Mirvo.ini" ||
        fail "mirvo: en oppgradering tok bankens innstillinger i /etc/mirvo/Mirvo.ini"
    [ "$(readlink "$droot/usr/lib/mirvo/Mirvo.ini")" = /etc/mirvo/Mirvo.ini ] ||
        fail "mirvo: /usr/lib/mirvo/Mirvo.ini er ikke lenger lenken etter oppgraderingen"
    echo "StartTime" > "$droot/var/log/mirvo/Mirvo.log"
    dpkg_in_root --purge mirvo
    [ ! -e "$droot/etc/mirvo" ] && [ ! -e "$droot/var/log/mirvo" ] ||
        fail "mirvo: purge etterlot $(cd "$droot" && ls -d etc/mirvo var/log/mirvo 2>/dev/null | tr '\n' ' ')"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures feil i pakkene" >&2
    exit 1
fi
echo "Pakkene er i orden: $(cd "$dir" && ls ./*.deb | tr '\n' ' ')"

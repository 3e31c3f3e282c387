#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
set -eu

# Everything the build, the tests and CI (.ci/run) use; CI starts from a clean
# Debian with nothing else installed.
PACKAGES="build-essential cmake ninja-build pkg-config git file
libgtest-dev libgmock-dev libbenchmark-dev
qt6-base-dev qt6-declarative-dev libgl1-mesa-dev
libcurl4-openssl-dev libzip-dev
fonts-liberation2 poppler-utils xvfb xauth clang libclang-rt-dev
python3-pytest
mypy
nlohmann-json3-dev
python3-pandas
python3-dask
python3-distributed
lintian
devscripts
man-db
python3-pyftpdlib
python3-openssl
libcups2-dev
cups
xdg-utils
libboost-dev
nlohmann-json3-dev
python3-requests
python3-jsonschema
wrk
curl
bc
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installerer manglende pakker:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing

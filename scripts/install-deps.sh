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
libjs-chart.js
chromium
chromium-driver
python3-selenium
faketime
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

# npm comes with Debian's nodejs package or with the NodeSource one, which
# must not be replaced.
command -v npm >/dev/null 2>&1 || missing="$missing npm"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ -n "$missing" ]; then
    echo "Installerer manglende pakker:$missing"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# The accessibility checker of the browser tests of the calculator page, from
# npm, outside the work tree (the tests find it there).
AXE_VERSION=4.10.3
AXE_DIR="${MIRVO_NPM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mirvo/npm}"
if ! grep -qs "\"version\": \"$AXE_VERSION\"" "$AXE_DIR/node_modules/axe-core/package.json"; then
    echo "Installerer axe-core $AXE_VERSION i $AXE_DIR"
    mkdir -p "$AXE_DIR"
    npm install --prefix "$AXE_DIR" --no-save --no-audit --no-fund --silent "axe-core@$AXE_VERSION"
fi

#!/bin/sh
# Installs the Debian packages the build, the game and its tests need, only those missing.
set -eu

PACKAGES="cmake make g++ pkg-config binutils python3
qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-qpa-plugins qt6-translations-l10n
fonts-monapo xdg-utils
xvfb xauth openbox xdotool x11-apps x11-utils imagemagick libx11-dev libxcb1-dev libxtst-dev
dbus-daemon at-spi2-core python3-pyatspi
desktop-file-utils appstream dpkg-dev lintian fakeroot libxi-dev
valgrind clang-14 libclang-rt-14-dev"
# What only the benchmarks need: sh scripts/install-deps.sh --bench
if [ "${1:-}" = "--bench" ]; then
    PACKAGES="$PACKAGES libbenchmark-dev libxdamage-dev"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing

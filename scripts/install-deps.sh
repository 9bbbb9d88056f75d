#!/bin/sh
# Installs the Debian packages the build and the game need, only those missing.
set -eu

# What building and running the game need; --test adds what the tests need (make test), --bench
# what the benchmarks need (make bench).
PACKAGES="cmake make g++ pkg-config binutils dpkg-dev
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libxcb1-dev
fonts-monapo xdg-utils"
TEST_PACKAGES="qt6-base-private-dev python3 xvfb xauth openbox mutter xdotool x11-apps x11-utils imagemagick libx11-dev libxtst-dev libxi-dev
dbus-daemon at-spi2-core python3-pyatspi
desktop-file-utils appstream appstream-compose debhelper lintian fakeroot
valgrind clang-14 libclang-rt-14-dev
weston qt6-wayland xwayland qt6-gtk-platformtheme"
BENCH_PACKAGES="libbenchmark-dev libxdamage-dev"
for option in "$@"; do
    case $option in
        --test) PACKAGES="$PACKAGES $TEST_PACKAGES" ;;
        --bench) PACKAGES="$PACKAGES $BENCH_PACKAGES" ;;
        *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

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

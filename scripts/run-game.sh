#!/bin/sh
# Starts the built game; registers its control library first, as an installer would.
set -eu
BUILD_DIR=${1:-build}
if [ -x "$BUILD_DIR/bin/zndr-regsvr" ]; then
    "$BUILD_DIR/bin/zndr-regsvr" "$BUILD_DIR/bin/VLVer.ocx" || true
fi
exec "$BUILD_DIR/bin/zndr"

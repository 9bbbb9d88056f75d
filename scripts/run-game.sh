#!/bin/sh
# Starts the built game; the build registered its control library already.
set -eu
BUILD_DIR=${1:-build}
exec "$BUILD_DIR/bin/zndr"

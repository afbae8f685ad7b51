#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# The last line is CTest's summary; the exit code is CTest's.
set -uo pipefail
cd "$(dirname "$0")"
. ./scripts-common.sh
kesp_install_missing || exit 1
kesp_build || exit 1
cd build
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure -j"$(nproc)" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
# Usage: ./run.sh [VIDEO]
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts-common.sh
kesp_install_missing
# Only what the program needs: checking all the tests' targets as well would
# cost seconds before every start.
kesp_build kespOrbel
exec ./build/kespOrbel "$@"

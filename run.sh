#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
# Usage: ./run.sh [VIDEO]
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts-common.sh
kesp_install_missing
kesp_build
exec ./build/kespOrbel "$@"

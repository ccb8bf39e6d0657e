#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
source "$(dirname "$0")/scripts/setup.sh"

# The readers the chart-export tests check the WMF and EMF files with, and the
# PostgreSQL server the record's tests start a private cluster of.
install_missing_packages libwmf-bin fonts-urw-base35 emf2svg postgresql
build
cd "$BUILD_DIR"
# Most tests wait on the simulator's timed steps (restarts, saves, power-ups) rather
# than compute: three per core keep the cores busy.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$((3 * $(nproc)))" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumivatra on the built-in simulator.
# Arguments pass through to the program (for example: ./run.sh --simulate dravo).
source "$(dirname "$0")/scripts/setup.sh"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  install_missing_packages
  build --target lumivatra
  echo "No display found: running headless for a few seconds and saving a screenshot."
  shot="$ROOT/lumivatra-screenshot.png"
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/src/lumivatra" --simulate "$@" --screenshot "$shot"
  echo "Screenshot of the connected window: $shot"
  exit 0
fi

install_missing_packages
build --target lumivatra
[ $# -eq 0 ] && set -- --simulate
exec "$BUILD_DIR/src/lumivatra" "$@"

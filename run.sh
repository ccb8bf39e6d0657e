#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumivatra on the built-in simulator.
# Arguments pass through to the program (for example: ./run.sh --simulate dravo);
# without arguments it runs on the simulator's default encoder.
# Without a display it runs headless for a few seconds and saves a screenshot of the
# connected window instead (./run.sh --simulate zt picks the encoder there too).
source "$(dirname "$0")/scripts/setup.sh"

install_missing_packages
build --target lumivatra
[ $# -eq 0 ] && set -- --simulate

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  shot="$ROOT/lumivatra-screenshot.png"
  echo "No display found: running headless until an encoder is identified, then saving a screenshot."
  status=0
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/src/lumivatra" "$@" --screenshot "$shot" --quit-after 15000 || status=$?
  case $status in
    0) echo "Screenshot of the connected window: $shot" ;;
    2) echo "No encoder was identified in time; screenshot of the window as it was: $shot" ;;
    3) echo "No interface was found in time; screenshot of the window as it was: $shot" ;;
    *) echo "Lumivatra ended with status $status." ;;
  esac
  exit "$status"
fi

exec "$BUILD_DIR/src/lumivatra" "$@"

# Sourced by run.sh and test.sh: installs what a fresh Debian machine lacks, then builds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# help2man writes the man pages from the programs' --help; the production record needs
# Qt SQL's SQLite and PostgreSQL drivers at run time.
PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev libqcustomplot-dev help2man
          libqt6sql6-sqlite libqt6sql6-psql)

# One line per step; the package manager's own output goes to a log that is shown only
# when a step fails.
install_missing_packages() {
  local missing=()
  for package in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo="" log
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  log="$(mktemp)"
  echo "Updating the package lists"
  $sudo apt-get update >"$log" 2>&1 || { cat "$log"; rm -f "$log"; return 1; }
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" >"$log" 2>&1 ||
    { cat "$log"; rm -f "$log"; return 1; }
  rm -f "$log"
}

# Runs a command as root: directly when this is root, otherwise through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

build() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja >/dev/null
  cmake --build "$BUILD_DIR" "$@"
}

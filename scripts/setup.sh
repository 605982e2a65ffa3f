#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test kdx. Idempotent:
# only packages that are missing are installed. Installing needs apt-get and
# root (or sudo); when the packages are all present, neither is needed.
# Prints one line per step; apt-get's and dpkg's own output goes to
# build/setup.log.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
log="$root/build/setup.log"

packages=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev libpixman-1-dev pkg-config
  libpng-dev zlib1g-dev
  gcc-12-multilib g++-12-multilib
  g++-arm-linux-gnueabi qemu-user
  libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core
  valgrind
  libsdl2-dev libx11-dev xvfb xauth xdotool x11-apps
)

find_missing() {
  missing=()
  local p
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
}
# pixman for the device's peers (scripts/device-cost.sh); optional, it says
# why when it cannot fetch them.
device_peers() {
  bash "$root/scripts/setup-device-peers.sh" || true
}

find_missing
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: the ${#packages[@]} packages kdx needs are installed"
  device_peers
  exit 0
fi
echo "setup: ${#missing[@]} of ${#packages[@]} packages missing: ${missing[*]}"

cannot() {
  echo "setup: error: $1" >&2
  echo "setup: install these packages, then run the command again: ${missing[*]}" >&2
  exit 1
}
command -v apt-get > /dev/null || cannot "installing them needs apt-get (a Debian or Ubuntu system)"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo > /dev/null || cannot "installing them needs root or sudo (apt-get install); this user is not root and sudo is not installed"
  as_root=(sudo)
  echo "setup: installing needs root: apt-get runs through sudo"
fi

mkdir -p "$root/build"
: > "$log"
step() {
  local what=$1
  shift
  echo "setup: $what (log: $log)"
  if ! "$@" >> "$log" 2>&1; then
    echo "setup: error: $what failed; the end of the log:" >&2
    tail -n 20 "$log" | sed 's/^/  /' >&2
    cannot "$what failed (the whole log: $log)"
  fi
}
export DEBIAN_FRONTEND=noninteractive
step "updating the package lists" "${as_root[@]}" apt-get update
step "installing ${missing[*]}" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
find_missing
[ ${#missing[@]} -eq 0 ] || cannot "apt-get did not install every package (log: $log)"
device_peers
echo "setup: done"

#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test kdx. Idempotent:
# only packages that are missing are installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev libpixman-1-dev pkg-config
  libpng-dev zlib1g-dev
  gcc-12-multilib g++-12-multilib
  g++-arm-linux-gnueabi qemu-user
  libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core
  valgrind
  libsdl2-dev libx11-dev xvfb xdotool x11-apps
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash "$(dirname "$0")/setup-device-peers.sh" || true  # pixman for the device's peers (device-cost.sh); optional

#!/usr/bin/env bash
# Fetches pixman for the device's architecture, for the peers that
# scripts/device-cost.sh counts beside the driver: Debian's armel packages
# libpixman-1-dev and libpixman-1-0, downloaded with apt-get download and
# unpacked with dpkg-deb -x into build/device-peers/armel (not installed: the
# armel C library they depend on cannot be installed beside the
# workstation's). The arm build links the static library from there.
# Idempotent: nothing is done when the unpacked files are in place. Adds the
# armel architecture to dpkg's list when it is missing (that only adds
# package lists: apt installs nothing of armel by itself). Exits 1, saying
# why, when the packages cannot be fetched.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dest="$root/build/device-peers/armel"
packages=(libpixman-1-dev:armel libpixman-1-0:armel)

if [ -f "$dest/usr/include/pixman-1/pixman.h" ] && [ -f "$dest/usr/lib/arm-linux-gnueabi/libpixman-1.a" ]; then
  exit 0
fi

sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi

# Whether apt knows a candidate for every package.
known() {
  local p
  for p in "${packages[@]}"; do
    apt-cache policy "$p" 2>/dev/null | grep 'Candidate: [0-9]' >/dev/null || return 1
  done
}

if ! dpkg --print-foreign-architectures | grep -qx armel; then
  echo "setup-device-peers: adding the armel architecture to dpkg (package lists only)"
  $sudo_cmd dpkg --add-architecture armel
fi
if ! known; then
  $sudo_cmd apt-get update -qq || true
fi
if ! known; then
  echo "setup-device-peers: apt has no ${packages[*]} (no network, or no armel lists): the device's figures" \
       "are counted without the pixman peers" >&2
  exit 1
fi

download=$(mktemp -d)
trap 'rm -rf "$download"' EXIT
# apt's download helper runs as the _apt user, which must be able to write here.
if id _apt >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then chown _apt "$download"; fi
if ! (cd "$download" && apt-get download -qq "${packages[@]}"); then
  echo "setup-device-peers: apt-get download of ${packages[*]} failed (no network?): the device's figures" \
       "are counted without the pixman peers" >&2
  exit 1
fi

rm -rf "$dest.partial"
mkdir -p "$dest.partial"
for deb in "$download"/*.deb; do dpkg-deb -x "$deb" "$dest.partial"; done
rm -rf "$dest"
mv "$dest.partial" "$dest"
echo "setup-device-peers: pixman for the device unpacked into ${dest#"$root"/}"

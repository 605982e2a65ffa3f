#!/usr/bin/env bash
# Regenerates the reference images of the example scripts. Every
# examples/*.kdx runs through kdx-sim of a fresh normal build, and what it
# writes replaces tests/golden/sim/<script>/ (emptied first): its snapshots
# and dumps, and output.txt with what it printed (the "kdx-sim: wrote"
# lines left out, as they name this machine's paths).
#
# Run it only when a change alters the pictures on purpose; then look at the
# images (git diff --stat tests/golden shows which changed) and commit them
# with the change. tests/sim/golden_scenes.cpp compares against them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" normal > /dev/null
sim="$root/build/normal/tools/kdx-sim/kdx-sim"

for script in "$root"/examples/*.kdx; do
  name=$(basename "$script" .kdx)
  out="$root/tests/golden/sim/$name"
  rm -rf "$out"
  mkdir -p "$out"
  printed=$("$sim" -o "$out" "$script")
  grep -v '^kdx-sim: wrote ' <<< "$printed" > "$out/output.txt" || true
  [ -s "$out/output.txt" ] || rm "$out/output.txt"
  echo "update-golden: $name: $(ls "$out" | tr '\n' ' ')"
done

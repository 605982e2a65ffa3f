#!/usr/bin/env bash
# Counts the instructions the built-in demo of the panel simulator executes,
# under valgrind's callgrind: the total, and those executed inside the driver
# (libkdxdisp.so), which is the figure to compare between revisions. An
# instruction count does not depend on how busy the machine is, so a slower
# loop shows as a larger count on any machine.
#   bash scripts/demo-instructions.sh [BUILD_DIR]   (default: build/normal)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/normal"}
if [ $# -eq 0 ]; then
  bash "$root/scripts/setup.sh"
  bash "$root/scripts/build.sh" normal > /dev/null
fi
sim="$build/tools/kdx-sim/kdx-sim"
[ -x "$sim" ] || { echo "demo-instructions: $sim was not built" >&2; exit 1; }
command -v valgrind > /dev/null || { echo "demo-instructions: valgrind is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$sim" --output-dir "$work" \
  > "$work/sim.log" 2> "$work/valgrind.log" || { cat "$work/sim.log" "$work/valgrind.log" >&2; exit 1; }

# The total from callgrind's summary; the driver's share is the sum of the
# self costs callgrind_annotate lists for functions of libkdxdisp.so.
total=$(sed -n 's/^summary: *//p' "$work/callgrind.out")
driver=$(callgrind_annotate --threshold=100 --auto=no "$work/callgrind.out" |
  awk '/libkdxdisp\.so\]$/ { gsub(",", "", $1); sum += $1 } END { printf "%d", sum }')
echo "built-in demo: $total instructions, $driver of them in the driver (libkdxdisp.so)"

#!/usr/bin/env bash
# Builds the project and runs the panel simulator on its built-in demo; the
# panel is written to panel.png in the current folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" normal
"$root/build/normal/tools/kdx-sim/kdx-sim" "$@"

#!/usr/bin/env bash
# Builds what the panel simulator needs (the driver, the platform library,
# the host and kdx-sim) and runs it on its built-in demo; the panel is written
# to panel.png in the current folder. Options are kdx-sim's (kdx-sim --help).
#
# The build is build/normal, configured as the test command configures it
# (build.sh), so that bash scripts/test.sh goes on from it instead of
# building that variant again.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" normal kdx-sim
"$root/build/normal/tools/kdx-sim/kdx-sim" "$@"

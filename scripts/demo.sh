#!/usr/bin/env bash
# Builds what the panel simulator needs (the driver, the platform library,
# the host and kdx-sim) and runs it on its built-in demo; the panel is written
# to panel.png in the current folder. Options are kdx-sim's (kdx-sim --help).
#
# The build is build/normal with the configuration the test command gives
# it (warnings are errors), so that bash scripts/test.sh goes on from it
# instead of building that variant again.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
KDX_WERROR=${KDX_WERROR:-1} bash "$root/scripts/build.sh" normal kdx-sim
"$root/build/normal/tools/kdx-sim/kdx-sim" "$@"

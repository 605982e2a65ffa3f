#!/usr/bin/env bash
# The ARM instructions the driver spends per pixel on its drawing cases,
# beside its peers': the first table of scripts/device-cost.sh, which
# describes how they are counted.
#   bash scripts/arm-instructions.sh [CASE...]   (default: every case)
set -euo pipefail
exec bash "$(dirname "$0")/device-cost.sh" --instructions "$@"

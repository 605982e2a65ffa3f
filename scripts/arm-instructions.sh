#!/usr/bin/env bash
# Prints how many ARM instructions the driver spends per pixel on a few
# drawing cases, counted under qemu-arm from the arm build (which it builds
# when missing). Each case is drawn once and three times; the difference,
# halved, is one drawing without the start-up around it. The figures are the
# device's code path, independent of the machine this runs on.
#   bash scripts/arm-instructions.sh [CASE...]   (default: every case)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/arm/bench/draw_cases/kdx-draw-cases"
[ -x "$program" ] || bash "$root/scripts/build.sh" arm >/dev/null
sysroot=/usr/arm-linux-gnueabi

cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  mapfile -t cases < <(qemu-arm -L "$sysroot" "$program" --list)
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Instructions executed: every translated block's instruction count (from
# in_asm) added once per execution of the block (from exec, with chaining off
# so that every execution is logged).
count() {
  qemu-arm -L "$sysroot" -d in_asm,exec,nochain -D "$log" "$program" "$1" "$2" >/dev/null
  awk '
    /^IN:/ { inblock = 1; first = ""; n = 0; next }
    inblock && /^0x[0-9a-f]+:/ { if (first == "") first = substr($1, 1, length($1) - 1); n++; next }
    inblock { if (first != "") size[first] = n; inblock = 0 }
    /^Trace/ { split($4, f, "/"); total += size["0x" f[2]] }
    END { printf "%d\n", total }' "$log"
}

printf '%-10s %10s %16s %10s\n' case pixels instructions per-pixel
for c in "${cases[@]}"; do
  pixels=$(qemu-arm -L "$sysroot" "$program" "$c" 1 | awk '{print $2}')
  once=$(count "$c" 1)
  thrice=$(count "$c" 3)
  awk -v c="$c" -v p="$pixels" -v a="$once" -v b="$thrice" \
    'BEGIN { d = (b - a) / 2; printf "%-10s %10d %16d %10.2f\n", c, p, d, d / p }'
done

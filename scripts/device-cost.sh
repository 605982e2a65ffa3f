#!/usr/bin/env bash
# The device's figures, from its own instruction set: for every drawing case
# of bench/draw_cases, the ARM instructions the driver spends per pixel beside
# a peer that does the same work (bench/device_peers: the C library, pixman,
# plain loops), and the bytes each drawing reads from and writes to the frame
# buffer beside the fewest it needs.
#
#   bash scripts/device-cost.sh [--instructions | --traffic] [CASE...]
#
# Prints both tables (or the one asked for), for every case or the named
# ones (kdx-draw-cases --list; rop3_all is the sweep over all 256 codes).
# Builds what it runs into build/arm (the cross build, which it configures
# when missing), fetches pixman for the peers (scripts/setup-device-peers.sh;
# without it the pixman peers show "-"), and builds the counter, a qemu
# plugin (bench/qemu_counter), with the workstation's g++. KDX_JOBS programs
# run at once (default 4).
#
# How it counts. Every program runs under qemu-arm with QEMU_CPU=arm926, an
# ARMv5TE core like the device's: the C library and pixman choose their code
# from the CPU's features, and qemu's default CPU would offer them NEON and
# ARMv7 instructions the device does not have. The driver and the peers are
# built alike (arm-linux-gnueabi-g++, -march=armv5te -marm). Each drawing is
# drawn once, then twice inside a counter window, then once inside another:
# the instructions are the first window's halved, as (three drawings - one
# drawing) / 2 of whole runs would give them, without the start-up; the
# traffic is the second window's loads and stores whose addresses fall in
# the driver's own mapping of the frame buffer, as the emulated core makes
# them (every instruction's every access, whatever routine makes it). The
# peers draw into a screen buffer of their own, counted the same way. Where
# a peer draws the same picture or lights the same pixels as the driver, the
# table says so: a peer that does less work cannot flatter the driver.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/arm"
sysroot=/usr/arm-linux-gnueabi
jobs=${KDX_JOBS:-4}
cpu=arm926

tables=both
selected=()
for argument in "$@"; do
  case "$argument" in
    --instructions) tables=instructions ;;
    --traffic) tables=traffic ;;
    -h|--help) sed -n '2,31p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "device-cost: unknown option $argument (--instructions, --traffic)" >&2; exit 2 ;;
    *) selected+=("$argument") ;;
  esac
done

for tool in qemu-arm arm-linux-gnueabi-g++ g++; do
  command -v "$tool" >/dev/null || { echo "device-cost: $tool is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }
done

peer_note=""
if ! bash "$root/scripts/setup-device-peers.sh"; then
  peer_note="pixman for the device could not be fetched: its peers show \"-\"."
fi

build_log="$root/build/device-cost.build.log"
mkdir -p "$root/build"
if ! KDX_JOBS="$jobs" bash "$root/scripts/build.sh" arm kdx-draw-cases kdx-device-peers >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "device-cost: the arm build failed" >&2
  exit 1
fi

plugin="$build/qemu-counter/kdx-qemu-counter.so"
plugin_source="$root/bench/qemu_counter/counter_plugin.cpp"
if [ ! -f "$plugin" ] || [ -n "$(find "$root/bench/qemu_counter" -newer "$plugin" -name '*.[ch]*')" ]; then
  mkdir -p "$(dirname "$plugin")"
  g++ -std=c++20 -O2 -Wall -Wextra -Werror -shared -fPIC -I"$root" -o "$plugin" "$plugin_source"
fi

drivers="$build/bench/draw_cases/kdx-draw-cases"
peers="$build/bench/device_peers/kdx-device-peers"
run() {
  QEMU_CPU="$cpu" qemu-arm -L "$sysroot" -plugin "$plugin,out=$2.windows,traffic=on" "$1" --measure "$3" >"$2.items"
}

# Whether the first argument is one of the others.
contains() {
  local wanted=$1 e
  shift
  for e in "$@"; do [ "$e" = "$wanted" ] && return 0; done
  return 1
}

mapfile -t driver_cases < <(QEMU_CPU="$cpu" qemu-arm -L "$sysroot" "$drivers" --list)
mapfile -t peer_cases < <(QEMU_CPU="$cpu" qemu-arm -L "$sysroot" "$peers" --list)
if [ ${#selected[@]} -gt 0 ]; then
  for c in "${selected[@]}"; do
    contains "$c" "${driver_cases[@]}" || {
      echo "device-cost: no case \"$c\" (${driver_cases[*]})" >&2; exit 2; }
  done
  driver_cases=("${selected[@]}")
fi

# The peers each driver case is measured against.
peers_of() {
  case "$1" in
    fill) echo memset pixman_fill ;;
    scroll) echo memmove_rows ;;
    copy) echo memcpy ;;
    text1) echo pixman_over_a1 ;;
    text4) echo pixman_over_a8 ;;
    stretch) echo pixman_nearest ;;
    rop3_B8) echo rop3_B8 ;;
    rop3_96) echo rop3_96 ;;
    rop3_all) echo rop3_all ;;
    lines) echo bresenham ;;
    star) echo spans_star ;;
    poly50) echo spans_poly50 ;;
  esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=()
for c in "${driver_cases[@]}"; do
  runs+=("$drivers driver.$c $c")
  for p in $(peers_of "$c"); do
    if contains "$p" "${peer_cases[@]}"; then runs+=("$peers peer.$p $p"); fi
  done
done
# The counter's own check: memset writes every byte of the screen once.
contains "$peers peer.memset memset" "${runs[@]}" || runs+=("$peers peer.memset memset")

started=$(date +%s)
export -f run
export cpu sysroot plugin
failed=0
printf '%s\n' "${runs[@]}" | awk -v dir="$work" '{ print $1, dir "/" $2, $3 }' |
  xargs -P "$jobs" -L 1 bash -c 'run "$@" 2>"$2.errors" || { echo "device-cost: $3 failed:" >&2; cat "$2.errors" >&2; exit 255; }' _ ||
  failed=1
[ "$failed" -eq 0 ] || { echo "device-cost: a measuring run failed" >&2; exit 1; }
elapsed=$(( $(date +%s) - started ))

# One record per item: side, case, item name, then the item's and its two
# windows' figures as key value pairs.
records="$work/records"
for items in "$work"/*.items; do
  base=${items%.items}
  name=$(basename "$base")
  awk -v side="${name%%.*}" -v case_name="${name#*.}" '
    FNR == NR && $1 == "window" { w[$2] = $0; next }
    $1 == "item" {
      line = side " " case_name " " $2
      for (i = 3; i < NF; ) {
        if ($i == "windows") { a = $(i + 1); b = $(i + 2); i += 3; continue }
        line = line " " $i " " $(i + 1); i += 2
      }
      split(w[a], first); split(w[b], second)
      line = line " instructions " first[4]
      for (i = 5; i < 20; i += 2) line = line " " second[i] " " second[i + 1]
      print line
    }' "$base.windows" "$items" >>"$records"
done

awk -v tables="$tables" -v cpu="$cpu" -v elapsed="$elapsed" -v peer_note="$peer_note" '
  function get(key, field) { return (key in rec) ? value[key, field] : "" }
  function has(key) { return key in rec }
  function per_pixel(key) { return get(key, "instructions") / 2 / get(key, "pixels") }
  function num(x) { return sprintf("%.2f", x) }

  # The instructions table: one row per case, its peer, the ratio, the
  # target (a most ratio, or none) and whether it holds; check names what
  # the peer was checked against the driver by (picture, count or none).
  function row(label, dkey, pname, pkey, target, check,    d, p, ratio, holds, checked) {
    if (!has(dkey)) return
    d = per_pixel(dkey)
    if (!has(pkey)) {
      printf "%-44s %8s  %-22s %8s %7s %8s  %-5s %s\n", label, num(d), pname, "-", "-",
             target == "" ? "-" : "<= " sprintf("%.2f", target), "-", ""
      return
    }
    p = per_pixel(pkey)
    ratio = d / p
    checked = "-"
    if (check == "picture") checked = get(dkey, "checksum") == get(pkey, "checksum") ? "same picture" : "DIFFERENT PICTURE"
    if (check == "count") checked = get(dkey, "count") == get(pkey, "count") ? "same pixels lit" : "DIFFERENT COUNT"
    if (check == "both") checked = (get(dkey, "checksum") == get(pkey, "checksum") && get(dkey, "count") == get(pkey, "count")) ? "same picture" : "DIFFERENT PICTURE"
    if (checked ~ /DIFFERENT/) suspect++
    holds = target == "" ? "-" : (checked ~ /DIFFERENT/ ? "?" : (ratio <= target + 1e-9 ? "yes" : "NO"))
    printf "%-44s %8s  %-22s %8s %6.2fx %8s  %-5s %s\n", label, num(d), pname, num(p), ratio,
           target == "" ? "-" : "<= " sprintf("%.2f", target), holds, checked
  }

  # Every ROP3 code of the sweep but the ones with rows of their own.
  function sweep(    idle, code, name, dkey, pkey, d, p, r, n, sd, sp, worst, worstCode, worstD, worstP, differ, holds) {
    n = 0; sd = 0; sp = 0; worst = -1; differ = 0
    for (code = 0; code < 256; code++) {
      name = sprintf("rop3_%02X", code)
      if (name == "rop3_B8" || name == "rop3_96") continue
      dkey = "driver rop3_all " name; pkey = "peer rop3_all " name
      if (!has(dkey) || !has(pkey)) continue
      d = per_pixel(dkey); p = per_pixel(pkey)
      if (get(dkey, "checksum") != get(pkey, "checksum")) differ++
      n++; sd += d; sp += p
      # A code whose peer does (next to) nothing has no meaningful ratio.
      if (p < 0.05) { idle = idle sprintf(" 0x%02X", code); continue }
      r = d / p
      if (r > worst) { worst = r; worstCode = code; worstD = d; worstP = p }
    }
    if (n == 0) return
    if (differ) suspect++
    printf "%-44s %8s  %-22s %8s %6.2fx %8s  %-5s %s\n", "every other ROP3 code (" n "), mean", num(sd / n),
           "the same plain loops", num(sp / n), (sd / n) / (sp / n), "-", "-",
           differ ? differ " DIFFERENT PICTURES" : "same pictures"
    holds = differ ? "?" : (worst <= 2 + 1e-9 ? "yes" : "NO")
    printf "%-44s %8s  %-22s %8s %6.2fx %8s  %-5s\n", sprintf("every other ROP3 code, worst (0x%02X)", worstCode),
           num(worstD), "its plain loop", num(worstP), worst, "<= 2.00", holds
    if (idle != "") notes = notes "\nNo ratio for" idle ": the code leaves the screen as it is, its plain loop does nothing."
  }

  function bytes(key, field) { return get(key, field) / get(key, "pixels") }

  # The traffic table: bytes per drawn pixel read and written, the fewest
  # the operation needs, the most accesses to any one byte, and whether the
  # targets hold. rect: the case may touch only its allowed rectangles.
  function trow(label, key, target, rect,    r, w, mr, mw, bad) {
    if (!has(key)) return
    r = get(key, "read"); w = get(key, "written")
    bad = ""
    if (rect) {
      if (get(key, "outside_read") > 0) bad = bad ", reads outside"
      if (get(key, "outside_written") > 0) bad = bad ", writes outside"
    } else if (r > get(key, "min_read")) bad = bad ", reads"
    if (w > get(key, "min_written")) bad = bad ", writes"
    printf "%-36s %7s %7s %9s %7s %7s  %-44s %s\n", label, num(r / get(key, "pixels")), num(get(key, "min_read") / get(key, "pixels")),
           num(w / get(key, "pixels")), num(get(key, "min_written") / get(key, "pixels")),
           get(key, "most_reads") "/" get(key, "most_writes"), target, bad == "" ? "yes" : "NO: " substr(bad, 3)
  }

  function tsweep(    code, name, key, n, ok, worst, worstKey, excess) {
    n = 0; ok = 0; worst = -1
    for (code = 0; code < 256; code++) {
      name = sprintf("rop3_%02X", code)
      if (name == "rop3_B8" || name == "rop3_96") continue
      key = "driver rop3_all " name
      if (!has(key)) continue
      n++
      excess = (get(key, "read") - get(key, "min_read")) + (get(key, "written") - get(key, "min_written"))
      if (excess <= 0) ok++
      if (excess > worst) { worst = excess; worstKey = key; worstName = name }
    }
    if (n == 0) return
    printf "%-36s %s\n", "every other ROP3 code (" n ")", ok " of " n " within their fewest bytes" \
           (ok < n ? "; the most over:" : "")
    if (ok < n) trow("  0x" substr(worstName, 6), worstKey, "as the code needs", 0)
  }

  {
    key = $1 " " $2 " " $3
    rec[key] = 1
    for (i = 4; i < NF; i += 2) value[key, $i] = $(i + 1)
  }

  END {
    if (tables != "traffic") {
      printf "ARM instructions per pixel (qemu-arm, QEMU_CPU=%s; peers counted alike)\n\n", cpu
      printf "%-44s %8s  %-22s %8s %7s %8s  %-5s %s\n", "case", "driver", "peer", "peer", "ratio", "target", "holds", "peer check"
      row("full-screen fill", "driver fill fill", "memset", "peer memset memset", 1.0, "")
      row("  the same", "driver fill fill", "pixman_fill", "peer pixman_fill pixman_fill", "", "picture")
      row("one-row scroll, screen to screen", "driver scroll scroll", "memmove per row", "peer memmove_rows memmove_rows", "", "picture")
      row("16-bpp copy to the screen", "driver copy copy", "memcpy", "peer memcpy memcpy", 1.0, "picture")
      row("1-bit text, ROP4 0xAAF0", "driver text1 text1", "pixman OVER solid x a1", "peer pixman_over_a1 pixman_over_a1", 0.5, "picture")
      row("4-bit antialiased text", "driver text4 text4", "pixman OVER solid x a8", "peer pixman_over_a8 pixman_over_a8", 0.4, "")
      row("stretch 160x120 -> 320x240", "driver stretch stretch", "pixman nearest", "peer pixman_nearest pixman_nearest", 0.5, "picture")
      row("ROP3 0xB8, 8x8 pattern and source", "driver rop3_B8 rop3_B8", "plain loop on words", "peer rop3_B8 rop3_B8", 1.5, "picture")
      row("ROP3 0x96, 8x8 pattern and source", "driver rop3_96 rop3_96", "plain loop on words", "peer rop3_96 rop3_96", 2.0, "picture")
      sweep()
      row("100 random lines, per lit pixel", "driver lines lines", "integer Bresenham", "peer bresenham bresenham", 0.8, "count")
      row("5-point star fill, per filled pixel", "driver star star", "memset of its spans", "peer spans_star spans_star", 2.0, "both")
      row("50-vertex polygon fill, per filled pixel", "driver poly50 poly50", "memset of its spans", "peer spans_poly50 spans_poly50", 2.0, "both")
      row("pointer move, per cursor pixel", "driver pointer pointer", "(none)", "", "", "")
      if (notes != "") print notes
      if (suspect) print "\nA peer drew something else than the driver: its ratio proves nothing (holds \"?\")."
      if (peer_note != "") print "\n" peer_note
      if (tables == "both") print ""
    }
    if (tables != "instructions") {
      printf "Frame-buffer bytes per drawn pixel, one drawing (qemu-arm, QEMU_CPU=%s)\n\n", cpu
      printf "%-36s %7s %7s %9s %7s %7s  %-44s %s\n", "case", "read", "fewest", "written", "fewest", "most", "target", "holds"
      trow("full-screen fill", "driver fill fill", "no read, each pixel written once", 0)
      trow("one-row scroll, screen to screen", "driver scroll scroll", "each pixel read once, written once", 0)
      trow("16-bpp copy to the screen", "driver copy copy", "no read, each pixel written once", 0)
      trow("1-bit text, ROP4 0xAAF0", "driver text1 text1", "no read, covered pixels written once", 0)
      trow("4-bit antialiased text", "driver text4 text4", "mixed pixels read, covered written once", 0)
      trow("stretch 160x120 -> 320x240", "driver stretch stretch", "no read, each pixel written once", 0)
      trow("ROP3 0xB8, 8x8 pattern and source", "driver rop3_B8 rop3_B8", "each pixel read once, written once", 0)
      trow("ROP3 0x96, 8x8 pattern and source", "driver rop3_96 rop3_96", "each pixel read once, written once", 0)
      tsweep()
      trow("100 random lines, per lit pixel", "driver lines lines", "no read, each lit pixel written once", 0)
      trow("5-point star fill, per filled pixel", "driver star star", "no read, each pixel written once", 0)
      trow("50-vertex polygon fill", "driver poly50 poly50", "no read, each pixel written once", 0)
      trow("pointer move, per cursor pixel", "driver pointer pointer", "its rectangles only, changed pixels once", 1)
      print "\n(most: the most reads / writes of any one byte; fewest: what the operation needs: the pixels it"
      print "changes written once, and read only where the result depends on the screen; the pointer reads"
      print "and writes the changed pixels of its old and new rectangles)"
      check = "peer memset memset"
      if (has(check) && !(get(check, "read") == 0 && get(check, "written") == 153600 && get(check, "written_bytes") == 153600)) {
        print "\nThe counter is broken: memset of the screen did not count 153600 bytes written once."
        broken = 1
      }
    }
    printf "\n(counted in %d s)\n", elapsed
    exit broken ? 1 : 0
  }' "$records" | sed 's/[[:space:]]*$//'

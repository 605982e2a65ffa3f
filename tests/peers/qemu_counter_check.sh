#!/usr/bin/env bash
# Keeps the counter of scripts/device-cost.sh honest (the ARM build's test
# qemu_counter): builds the qemu plugin with the workstation's g++ and runs
# the peers' memset and per-row memmove under it on the device's core.
#  - The traffic: memset of the screen writes each of its 153600 bytes once
#    and reads none; the one-row scroll reads and writes each byte of 239
#    rows once.
#  - The instructions of a window of two drawings, halved, are what qemu's
#    own exec log gives as (three drawings - one drawing) / 2 of whole runs,
#    give or take the few instructions of the marks themselves.
#   qemu_counter_check.sh PEERS_PROGRAM WORK_DIR SOURCE_DIR
set -euo pipefail

program=$1
work=$2
source=$3
sysroot=/usr/arm-linux-gnueabi
export QEMU_CPU=arm926
mkdir -p "$work"
plugin="$work/kdx-qemu-counter.so"
g++ -std=c++20 -O2 -Wall -Wextra -Werror -shared -fPIC -I"$source" -o "$plugin" \
  "$source/bench/qemu_counter/counter_plugin.cpp"

fail() { echo "qemu_counter: $*" >&2; exit 1; }

# The figure FIELD of window N in a counter output file.
figure() { awk -v n="$2" -v f="$3" '$1 == "window" && $2 == n { for (i = 3; i < NF; i += 2) if ($i == f) print $(i + 1) }' "$1"; }

check_traffic() {  # CASE READ WRITTEN
  qemu-arm -L "$sysroot" -plugin "$plugin,out=$work/$1.windows,traffic=on" "$program" --measure "$1" >/dev/null
  local f="$work/$1.windows"
  [ "$(figure "$f" 2 read)" = "$2" ] || fail "$1 read $(figure "$f" 2 read) bytes, not $2"
  [ "$(figure "$f" 2 written)" = "$3" ] || fail "$1 wrote $(figure "$f" 2 written) bytes, not $3"
  [ "$(figure "$f" 2 written_bytes)" = "$3" ] || fail "$1 wrote $(figure "$f" 2 written_bytes) distinct bytes, not $3"
  [ "$(figure "$f" 2 read_bytes)" = "$2" ] || fail "$1 read $(figure "$f" 2 read_bytes) distinct bytes, not $2"
  [ "$(figure "$f" 2 outside_written)" = 0 ] || fail "$1 wrote outside with no rectangle marked"
}
check_traffic memset 0 153600
check_traffic memmove_rows 152960 152960

# Instructions executed, from the exec log: each translated block's size
# (from in_asm) added once per execution (exec, with chaining off).
exec_count() {
  qemu-arm -L "$sysroot" -d in_asm,exec,nochain -D "$work/exec.log" "$program" memset "$1" >/dev/null
  awk '
    /^IN:/ { inblock = 1; first = ""; n = 0; next }
    inblock && /^0x[0-9a-f]+:/ { if (first == "") first = substr($1, 1, length($1) - 1); n++; next }
    inblock { if (first != "") size[first] = n; inblock = 0 }
    /^Trace/ { split($4, f, "/"); total += size["0x" f[2]] }
    END { printf "%d\n", total }' "$work/exec.log"
  rm -f "$work/exec.log"
}
once=$(exec_count 1)
thrice=$(exec_count 3)
logged=$(( (thrice - once) / 2 ))
counted=$(( $(figure "$work/memset.windows" 1 instructions) / 2 ))
difference=$(( counted > logged ? counted - logged : logged - counted ))
echo "qemu_counter: memset, one drawing: $counted instructions counted, $logged from the exec log"
[ "$logged" -gt 40000 ] || fail "the exec log counted only $logged instructions for memset of the screen"
[ "$difference" -le 64 ] || fail "the counter's $counted instructions are not the exec log's $logged"
echo "qemu_counter: passed"

#!/usr/bin/env bash
# Runs the call-sequence fuzz target of the fuzz build (build/fuzz) for a
# bounded time from the committed inputs, and beside it the trace reader's target,
# and fails on any finding.
#   KDX_FUZZ_SECONDS  how long to run the call sequences (default 60)
#   KDX_FUZZ_READER_SECONDS  how long to run the trace reader (default 20)
#   KDX_FUZZ_SEED     libFuzzer's random seed (default 1; with more than one
#                     job each picks its own)
#   KDX_FUZZ_JOBS     parallel fuzzing processes (default 1; their output
#                     goes to build/fuzz/fuzz-work/fuzz-N.log)
#   KDX_FUZZ_KEEP     1 keeps the working corpus and findings of earlier runs (otherwise
#                     every run starts from the committed inputs alone, so
#                     that it is repeatable)
# The working corpus (grown by the run) is build/fuzz/fuzz-work/corpus; a
# finding is written to build/fuzz/fuzz-work/findings/. Extra arguments go
# to libFuzzer.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
target="$root/build/fuzz/fuzz/kdx-fuzz-calls"
work="$root/build/fuzz/fuzz-work"
[ -x "$target" ] || { echo "fuzz: $target is missing; run scripts/build.sh fuzz" >&2; exit 2; }

[ "${KDX_FUZZ_KEEP:-0}" = 1 ] || rm -rf "$work/corpus" "$work/findings"
mkdir -p "$work/corpus" "$work/findings"
cp "$root"/fuzz/corpus/* "$work/corpus/"
if compgen -G "$root/fuzz/regressions/*" > /dev/null; then cp "$root"/fuzz/regressions/* "$work/corpus/"; fi

jobs=${KDX_FUZZ_JOBS:-1}
parallel=(-seed="${KDX_FUZZ_SEED:-1}")
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")

# The trace reader on any bytes, from the committed traces of the tests. It
# runs beside the call sequences (each fuzzer is one process, bounded by
# time); its output follows theirs once both have ended.
reader="$root/build/fuzz/fuzz/kdx-fuzz-trace-reader"
[ -x "$reader" ] || { echo "fuzz: $reader is missing; run scripts/build.sh fuzz" >&2; exit 2; }
rm -rf "$work/reader-corpus" "$work/reader.log"
mkdir -p "$work/reader-corpus"
if compgen -G "$root/fuzz/trace-corpus/*" > /dev/null; then cp "$root"/fuzz/trace-corpus/* "$work/reader-corpus/"; fi
cd "$work"
"$reader" -max_total_time="${KDX_FUZZ_READER_SECONDS:-20}" -timeout=10 -rss_limit_mb=2048 -max_len=1048576 -malloc_limit_mb=128 \
  -print_final_stats=1 -artifact_prefix="$work/findings/reader-" "${parallel[@]}" "$work/reader-corpus" \
  > "$work/reader.log" 2>&1 &
reader_pid=$!

calls_status=0
"$target" -max_total_time="${KDX_FUZZ_SECONDS:-60}" -timeout=10 \
  -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/findings/" \
  "${parallel[@]}" "$@" "$work/corpus" || calls_status=$?
reader_status=0
wait "$reader_pid" || reader_status=$?
cat "$work/reader.log"
[ "$calls_status" -eq 0 ] || exit "$calls_status"
exit "$reader_status"

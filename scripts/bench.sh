#!/usr/bin/env bash
# Builds the normal variant and runs the benchmark suite: the driver through
# the host's entry points against memset/memcpy/memmove, pixman and plain
# loops, three repetitions each, then a summary table of driver time, peer
# time, ratio and target (medians of the three). Extra arguments go to the
# Google Benchmark binary (e.g. --benchmark_filter=text, which replaces the
# filter below: the table then shows the rows whose driver cases ran, and
# names the peers a filter left out); the specialised loops against the
# generic blit run with --benchmark_filter=. Colour only on a terminal, as
# --benchmark_color=auto decides.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" normal
bench="$root/build/normal/bench/kdx_bench"
if [ ! -x "$bench" ]; then
  echo "bench: $bench was not built (Google Benchmark or pixman missing?)" >&2
  exit 1
fi
exec "$bench" --benchmark_filter='^(driver|peer)/' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true "$@"

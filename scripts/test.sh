#!/usr/bin/env bash
# Builds and runs every test: the normal build (warnings are errors), the
# sanitizer build, the 32-bit build, a clang build (warnings are errors) and
# the ARM cross build, whose tests run under qemu-user; then runs the
# call-sequence fuzz target of the fuzz build for a bounded time
# (KDX_FUZZ_SECONDS, default 60; see fuzz/README.md).
# Pass variant names to run only some of them.
#
# Prints a line per step and ends with a table: per variant, whether it
# built, its tests passed, failed and skipped, the fuzz executions and
# findings, and its minutes; the last line says whether everything passed,
# and the exit status is non-zero when anything failed (a variant that does
# not build is recorded and the run goes on with the next one). Each
# variant's build and test output is kept in build/logs/VARIANT.log; what a
# failure printed (the compiler's errors, a failed test's output, a fuzz
# finding's report) is also shown as it happens. KDX_VERBOSE=1 shows
# everything as it runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/test_report.sh
source "$root/scripts/test_report.sh"

all=(normal asan m32 clang arm fuzz)
variants=("$@")
if [ ${#variants[@]} -eq 0 ]; then variants=("${all[@]}"); fi
for v in "${variants[@]}"; do
  case " ${all[*]} " in
    *" $v "*) ;;
    *) echo "test: unknown variant '$v' (normal, asan, m32, clang, arm or fuzz)" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh"

export KDX_WERROR=${KDX_WERROR:-1}
# A sanitizer report ends a program with status 99, distinct from every
# status kdx-sim gives a script (0 to 5), so it cannot pass for one.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:exitcode=99}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:exitcode=99}

logs="$root/build/logs"
mkdir -p "$logs"

# run LOG COMMAND...: runs the command with its output appended to LOG (and
# shown too with KDX_VERBOSE=1); returns its status.
run() {
  local log=$1
  shift
  echo "==== $*" >> "$log"
  if [ "${KDX_VERBOSE:-0}" = 1 ]; then
    "$@" 2>&1 | tee -a "$log"
    return "${PIPESTATUS[0]}"
  fi
  "$@" >> "$log" 2>&1
}

# show HEADING: shows what a failure printed (standard input), indented,
# under a heading; at most 400 lines, the rest is in the variant's log.
show() {
  echo "test: $1"
  awk 'NR <= 400 { print "  | " $0 } END { if (NR > 400) printf "  | ... %d more lines in %s\n", NR - 400, where }' \
    where="$shown"
}

for v in "${variants[@]}"; do
  start=$SECONDS
  log="$logs/$v.log"
  shown=${log#"$root"/}
  : > "$log"
  build=ok passed=- failed=- skipped=- executions=- findings=- result=passed
  echo "test: $v: building (log: $shown)"
  if ! run "$log" bash "$root/scripts/build.sh" "$v"; then
    build=failed result=failed
    build_failure "$log" | show "$v: the build failed:"
  elif [ "$v" = fuzz ]; then
    echo "test: fuzz: fuzzing the call sequences and, beside them, the trace reader"
    from=$(($(wc -l < "$log") + 1))
    status=0
    run "$log" bash "$root/fuzz/run.sh" || status=$?
    read -r executions findings < <(tail -n "+$from" "$log" | fuzz_counts /dev/stdin)
    echo "test: fuzz: $executions executions, $findings findings"
    if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
      result=failed
      tail -n "+$from" "$log" | fuzz_failure /dev/stdin | show "fuzz: the fuzz run failed (status $status):"
    fi
  else
    echo "test: $v: running the tests"
    from=$(($(wc -l < "$log") + 1))
    status=0
    run "$log" ctest --test-dir "$root/build/$v" --output-on-failure --no-tests=error -j "$(nproc)" || status=$?
    read -r passed failed skipped total < <(tail -n "+$from" "$log" | ctest_counts /dev/stdin)
    echo "test: $v: $passed passed, $failed failed, $skipped skipped"
    if [ "$status" -ne 0 ] || [ "$failed" != 0 ] || [ "$total" = 0 ]; then
      result=failed
      tail -n "+$from" "$log" | ctest_failures /dev/stdin | show "$v: tests failed (ctest status $status):"
    fi
  fi
  minutes=$(awk -v s=$((SECONDS - start)) 'BEGIN { printf "%.1f", s / 60 }')
  echo "test: $v: $result ($minutes minutes)"
  report_row "$v" "$build" "$passed" "$failed" "$skipped" "$executions" "$findings" "$minutes" "$result" "$shown"
done

echo
report_table

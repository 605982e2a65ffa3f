#!/usr/bin/env bash
# Checks the summary scripts/test.sh ends with, against outputs recorded from
# the real tools (recorded/): the counts it reads from ctest and from
# fuzz/run.sh's libFuzzer runs, the excerpts it shows of a failure, and the
# table's closing line and status.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/test_report.sh
source "$here/../../scripts/test_report.sh"
recorded="$here/recorded"
failures=0

expect() {  # WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    printf 'FAILED: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# The counts: FUNCTION LOG EXPECTED (passed failed skipped total for ctest,
# executions findings for fuzzing).
while read -r function file expected; do
  expect "$function $file" "$expected" "$("$function" "$recorded/$file")"
done <<'EOF'
ctest_counts ctest-passing.log 2 0 1 3
ctest_counts ctest-failing.log 2 3 2 7
ctest_counts ctest-no-tests.log 0 0 0 0
ctest_counts ctest-interrupted.log ? ? ? ?
fuzz_counts fuzz-clean.log 892+38663 0
fuzz_counts fuzz-finding.log 1152 1
fuzz_counts ctest-passing.log ? 0
EOF

# The excerpts: FUNCTION LOG, then a line it must show (+) or leave out (-).
while IFS='|' read -r function file sign line; do
  excerpt=$("$function" "$recorded/$file")
  shown=no
  grep -qxF -- "$line" <<< "$excerpt" && shown=yes
  expect "$function $file ${sign}[$line]" "$([ "$sign" = + ] && echo yes || echo no)" "$shown"
done <<'EOF'
ctest_failures|ctest-failing.log|+|sample.cpp:12: Failure
ctest_failures|ctest-failing.log|+|  2
ctest_failures|ctest-failing.log|+|7/7 Test #5: Suite.TimesOut ...................***Timeout   1.01 sec
ctest_failures|ctest-failing.log|+|	  6 - Suite.NotBuilt (Not Run)
ctest_failures|ctest-failing.log|-|1/7 Test #1: Suite.Passes .....................   Passed    0.01 sec
ctest_failures|ctest-failing.log|-|4/7 Test #4: Suite.Skips ......................***Skipped   0.01 sec
ctest_failures|ctest-failing.log|-|6/7 Test #7: Suite.Disabled ...................***Not Run (Disabled)   0.00 sec
ctest_failures|ctest-failing.log|-|    Start 5: Suite.TimesOut
ctest_failures|ctest-passing.log|-|3/3 Test #3: Suite.Skips ......................***Skipped   0.00 sec
build_failure|ninja-failing.log|+|FAILED: CMakeFiles/app.dir/broken.cpp.o 
build_failure|ninja-failing.log|+|/tmp/ninja-sample/broken.cpp:1:23: error: ‘undeclared_name’ was not declared in this scope
build_failure|ninja-failing.log|-|[1/4] Building CXX object CMakeFiles/app.dir/ok.cpp.o
fuzz_failure|fuzz-finding.log|+|SUMMARY: AddressSanitizer: heap-buffer-overflow /tmp/fuzz-sample/t.cpp:7:17 in LLVMFuzzerTestOneInput
fuzz_failure|fuzz-finding.log|-|INFO: Seed: 1
EOF

# A long excerpt is cut short when shown, so CTest's list of failed tests
# comes first.
expect "ctest_failures lists the failed tests first" "The following tests FAILED:" \
  "$(ctest_failures "$recorded/ctest-failing.log" | head -n 1)"

# The table: its closing line and its status, for rows that all passed and
# for rows of which one failed.
table() {  # RESULT... (one row per result)
  report_rows=()
  local r
  for r in "$@"; do report_row normal ok 10 0 1 - - 1.5 "$r" build/logs/normal.log; done
  report_table | tail -n 1
  return "${PIPESTATUS[0]}"
}
closing=$(table passed passed); status=$?
expect "table of passed rows" "test: PASSED: every variant (2) passed, in 3.0 minutes / 0" "$closing / $status"
closing=$(table passed failed); status=$?
expect "table with a failed row" "test: FAILED: normal (1 of 2 variants), in 3.0 minutes / 1" "$closing / $status"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "every check passed"

# The summary at the end of scripts/test.sh: what a variant's CTest and
# fuzzing output says, and the table of every variant. Sourced by test.sh
# and by its check (tests/report/check_test_report.sh), which feeds these
# functions recorded outputs.

# ctest_counts LOG: "PASSED FAILED SKIPPED TOTAL" from the output of a ctest
# run, or "? ? ? ?" when the output has no summary (ctest itself failed).
# Skipped counts the tests CTest lists as skipped or disabled. CTest's own
# figures count a skipped test as passed and leave disabled ones out; here
# passed is what ran and passed, and the total is every test CTest listed.
ctest_counts() {
  awk '
    /^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+/ { failed = $4; total = $NF; found = 1 }
    /^No tests were found/ { failed = 0; total = 0; found = 1 }
    /^The following tests did not run:/ { listing = 1; next }
    listing && /^[ \t]+[0-9]+ - / {
      if ($0 ~ /\(Skipped\)[ \t]*$/) skipped++
      else if ($0 ~ /\(Disabled\)[ \t]*$/) disabled++
      next
    }
    { listing = 0 }
    END {
      if (!found) { print "? ? ? ?"; exit }
      printf "%d %d %d %d\n", total - failed - skipped, failed, skipped + disabled, total + disabled
    }' "$1"
}

# ctest_failures LOG: what a reader needs of a failed ctest run: CTest's list
# of the tests that did not pass, then the output of each of them (ctest
# --output-on-failure prints it after the test's result line).
ctest_failures() {
  awk '
    /^ *Start +[0-9]+: / || /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { showing = 0 }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / && !/ Passed +[0-9.]+ sec$/ && !/\*\*\*Skipped/ && !/\(Disabled\)/ { showing = 1 }
    /^[0-9]+% tests passed/ { showing = 0 }
    /^The following tests FAILED:/ { listing = 1 }
    listing && !/^Errors while running CTest/ { list = list $0 "\n" }
    showing { output = output $0 "\n" }
    END { printf "%s\n%s", list, output }' "$1"
}

# fuzz_counts LOG: "EXECUTIONS FINDINGS" from the output of fuzz/run.sh: the
# inputs each libFuzzer run executed ("A+B" for its two runs, "?" when no run
# printed its statistics) and the inputs libFuzzer wrote as findings (crash,
# leak, timeout, out-of-memory).
fuzz_counts() {
  awk '
    /^stat::number_of_executed_units: / { runs = runs (runs == "" ? "" : "+") $2 }
    /Test unit written to / { findings++ }
    END { printf "%s %d\n", (runs == "" ? "?" : runs), findings }' "$1"
}

# fuzz_failure LOG: the report of a failed fuzz run: from the first error
# libFuzzer or a sanitizer printed to the end, or the end of the log.
fuzz_failure() {
  local first
  first=$(grep -n -m1 -E '==[0-9]+==ERROR|ERROR: libFuzzer|^kdx fuzz:|deadly signal|^fuzz: ' "$1" | cut -d: -f1 || true)
  if [ -n "$first" ]; then tail -n "+$first" "$1"; else tail -n 40 "$1"; fi
}

# build_failure LOG: the commands that failed and what the compiler or linker
# said (the FAILED blocks of ninja's output), or the end of the log.
build_failure() {
  if grep -q '^FAILED: ' "$1"; then
    awk '/^FAILED: / { showing = 1 } /^\[[0-9]+\/[0-9]+\] / || /^ninja: build stopped/ { showing = 0 }
         showing { print }' "$1"
  else
    tail -n 40 "$1"
  fi
}

# The table: report_row adds one variant's row, report_table prints them all
# and the overall result as its last line; it returns 1 when any row failed.
report_rows=()
report_row() {  # VARIANT BUILD PASSED FAILED SKIPPED EXECUTIONS FINDINGS MINUTES RESULT LOG
  report_rows+=("$(printf '%s\t' "$@")")
}
report_table() {
  local total_minutes=0 failed=() row
  local -a f
  printf '%-8s %-7s %7s %7s %8s %20s %9s %8s  %-7s %s\n' variant build passed failed skipped \
    "fuzz executions" findings minutes result log
  for row in "${report_rows[@]}"; do
    IFS=$'\t' read -r -a f <<< "$row"
    printf '%-8s %-7s %7s %7s %8s %20s %9s %8s  %-7s %s\n' "${f[@]}"
    total_minutes=$(awk -v a="$total_minutes" -v b="${f[7]}" 'BEGIN { printf "%.1f", a + b }')
    [ "${f[8]}" = passed ] || failed+=("${f[0]}")
  done
  if [ ${#failed[@]} -eq 0 ]; then
    echo "test: PASSED: every variant (${#report_rows[@]}) passed, in $total_minutes minutes"
  else
    echo "test: FAILED: ${failed[*]} (${#failed[@]} of ${#report_rows[@]} variants), in $total_minutes minutes"
    return 1
  fi
}

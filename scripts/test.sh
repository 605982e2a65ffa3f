#!/usr/bin/env bash
# Builds and runs every test: the normal build (warnings are errors), the
# sanitizer build, the 32-bit build, a clang build (warnings are errors) and
# the ARM cross build, whose tests run under qemu-user.
# Pass variant names to run only some of them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

variants=("$@")
if [ ${#variants[@]} -eq 0 ]; then variants=(normal asan m32 clang arm); fi
export KDX_WERROR=${KDX_WERROR:-1}

# A sanitizer report ends a program with status 99, distinct from every
# status kdx-sim gives a script (0 to 5), so it cannot pass for one.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:exitcode=99}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:exitcode=99}

status=0
for v in "${variants[@]}"; do
  echo "=== $v build"
  bash "$root/scripts/build.sh" "$v"
  echo "=== $v tests"
  if ! ctest --test-dir "$root/build/$v" --output-on-failure -j "$(nproc)"; then
    status=1
  fi
done
exit $status

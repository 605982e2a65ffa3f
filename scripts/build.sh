#!/usr/bin/env bash
# Configures and builds one variant of the project into build/<variant>:
# everything, or only the targets named after the variant.
#   normal  the usual build (g++ by default; CXX=clang++ for clang)
#   asan    AddressSanitizer + UndefinedBehaviorSanitizer
#   m32     a 32-bit build, as the device is a 32-bit little-endian machine
#   clang   the usual build with clang++
#   arm     a cross build for the device's architecture (32-bit ARM EABI,
#           ARMv5TE); its tests run under qemu-user
#   fuzz    the libFuzzer targets (clang, AddressSanitizer and
#           UndefinedBehaviorSanitizer); only the fuzz targets are built
# The normal, clang and arm builds treat warnings as errors, as the test
# command builds them, unless KDX_WERROR=0: every command that builds one of
# them (demo, test, bench, update-golden) gives it the same configuration and
# goes on from what another built. KDX_JOBS caps the parallel jobs (default:
# one per core). Compiles through ccache when it is installed (KDX_CCACHE=0:
# without).
set -euo pipefail

variant=${1:-normal}
targets=("${@:2}")
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/$variant"

args=(-G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "$variant" in
  normal) ;;
  clang) args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  asan) args+=(-DKDX_SANITIZE=ON -DKDX_BUILD_BENCH=OFF) ;;
  m32)
    # Debian's gcc-multilib, which would link /usr/include/asm to the
    # kernel's x86 headers, cannot be installed beside the ARM cross
    # compiler; the build links them itself (the headers serve -m32 too).
    mkdir -p "$build/include"
    ln -sfn /usr/include/x86_64-linux-gnu/asm "$build/include/asm"
    flags="-m32 -isystem $build/include"
    args+=(-DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DKDX_BUILD_TOOLS=OFF -DKDX_BUILD_BENCH=OFF) ;;
  # Under the emulator a test process pays for starting its whole program,
  # so the ARM build gives every test file a program of its own.
  arm) args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-gnueabi.cmake" -DKDX_BUILD_TOOLS=OFF -DKDX_BUILD_BENCH=OFF
              -DKDX_TEST_PROGRAM_PER_FILE=ON) ;;
  fuzz) args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKDX_FUZZ=ON -DKDX_BUILD_TOOLS=OFF
               -DKDX_BUILD_BENCH=OFF) ;;
  *) echo "build: unknown variant '$variant' (normal, asan, m32, clang, arm or fuzz)" >&2; exit 2 ;;
esac
if [ "$variant" = fuzz ] && [ ${#targets[@]} -eq 0 ]; then targets=(kdx-fuzz-targets); fi
case "$variant" in
  normal|clang|arm) [ "${KDX_WERROR:-1}" = 1 ] && args+=(-DKDX_WERROR=ON) ;;
esac

# The compiler cache, when it is installed (scripts/setup.sh installs it):
# ccache with its own settings and cache folder, except that paths under the
# checkout are hashed relative to it (and debug information names them
# relative to it, see CMakeLists.txt), so that a fresh clone in another folder
# finds what an earlier clone compiled. KDX_CCACHE=0 compiles without it.
if [ "${KDX_CCACHE:-1}" = 1 ] && command -v ccache > /dev/null; then
  launcher="env;CCACHE_BASEDIR=$root;ccache"
  args+=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
else
  args+=(-UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER)
fi

mkdir -p "$root/build"
cmake "${args[@]}" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "${KDX_JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}

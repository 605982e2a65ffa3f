// What a test needs to know of its build: where the checkout is, where tests
// write their files, and where the programs and libraries it runs were built.
// The build gives every test file this header (it is included first) and
// defines the values in a source of its own (build_paths.cpp in the build
// folder), so that an object compiled from a test file does not depend on
// where the checkout is, and a compiler cache can hand it to a clone in
// another folder. A value for something the build does not make (kdx-sim
// without the tools) is declared but not defined: a test using it fails to
// link.
#pragma once

namespace kdxtest::build {
extern const char* const sourceDir;             // the checkout
extern const char* const testOutputDir;         // the tests' own output (build/VARIANT/test-output)
extern const char* const simBinary;             // kdx-sim
extern const char* const traceDriverPath;       // libkdxtrace.so, the recording driver
extern const char* const changedRopDriverPath;  // the driver with raster operation 0x96 made wrong
}  // namespace kdxtest::build

#define KDX_SOURCE_DIR (::kdxtest::build::sourceDir)
#define KDX_TEST_OUTPUT_DIR (::kdxtest::build::testOutputDir)
#define KDX_SIM_BINARY (::kdxtest::build::simBinary)
#define KDX_TRACE_DRIVER_PATH (::kdxtest::build::traceDriverPath)
#define KDX_CHANGED_ROP_DRIVER_PATH (::kdxtest::build::changedRopDriverPath)

#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer in a build folder of their own and
# runs the tests that drive the chains from several threads at once.
# Expects JUCE_DIR (and optionally JOBS) from scripts/run-tests.
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR="${Q738_TSAN_BUILD_DIR:-build-tsan}"
JOBS="${JOBS:-$(nproc)}"
FLAGS="-fsanitize=thread -g -O1"

cmake -S . -B "$BUILD_DIR" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQ738_JUCE_DIR="${JUCE_DIR:?JUCE_DIR must be set}" \
    -DQ738_BUILD_BENCHMARKS=OFF \
    -DQ738_BUILD_TOOLS=OFF \
    -DCMAKE_C_FLAGS="$FLAGS" \
    -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$BUILD_DIR" -j "$JOBS" --target q738_tests

TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" \
    "$BUILD_DIR/tests/q738_tests" --gtest_filter='ThreadSafety*'

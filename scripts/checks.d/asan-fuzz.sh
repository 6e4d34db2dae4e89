#!/usr/bin/env bash
# Builds the unit tests and the state fuzzer with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (the fuzzer with libFuzzer), runs every unit test,
# then fuzzes the state restore for a bounded time. Any crash, leak or
# sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR="${Q738_FUZZ_BUILD_DIR:-build-fuzz}"
FUZZ_SECONDS="${Q738_FUZZ_SECONDS:-60}"

if ! command -v clang++ > /dev/null; then
    echo "clang++ not found: scripts/setup installs it" >&2
    exit 1
fi

# memcmp/memcpy of zero bytes from a null pointer (JUCE compares empty memory
# blocks that way) is the one check left out: harmless, and defined in C23.
SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=nonnull-attribute -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DQ738_JUCE_DIR="$JUCE_DIR" \
    -DQ738_BUILD_TESTS=ON -DQ738_BUILD_BENCHMARKS=OFF -DQ738_BUILD_TOOLS=OFF -DQ738_FUZZ=ON > "$BUILD_DIR.log" 2>&1 \
    || { cat "$BUILD_DIR.log"; exit 1; }
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target q738_fuzz_state q738_tests >> "$BUILD_DIR.log" 2>&1 \
    || { tail -50 "$BUILD_DIR.log"; exit 1; }

ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$BUILD_DIR/tests/q738_tests" --gtest_brief=1
echo "unit tests: no sanitizer report"

# Seed corpus: a valid blob, a lower-case root and a few broken headers.
CORPUS="$BUILD_DIR/corpus"
mkdir -p "$CORPUS"
blob() {
    local xml="$1" n
    n=${#xml}
    printf 'VC2!'
    printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $(((n >> 8) & 255)))\\x$(printf %02x $(((n >> 16) & 255)))\\x00"
    printf '%s' "$xml"
    printf '\0'
}
blob '<?xml version="1.0" encoding="UTF-8"?> <Q738><PARAM id="ov_q738_mix_sldr" value="40.0"/><EXTRA id="ov_q738_presetname" value="x"/></Q738>' > "$CORPUS/valid"
blob '<?xml version="1.0" encoding="UTF-8"?> <q738><PARAM id="ov_q738_hpf_sldr" value="99"/></q738>' > "$CORPUS/lower"
printf 'VC2!\xff\xff\xff\xff<Q738/>' > "$CORPUS/huge"
printf 'VC2!' > "$CORPUS/short"

BIN=$(find "$BUILD_DIR" -type f -name q738_fuzz_state -perm -u+x | head -n1)
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$BIN" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix="$BUILD_DIR/" "$CORPUS"
echo "fuzz: no crash, leak or sanitizer report in ${FUZZ_SECONDS}s"

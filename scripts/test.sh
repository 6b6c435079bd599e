#!/usr/bin/env bash
# Sets up, then builds and runs every test twice: a normal build with warnings as errors,
# and one with AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for flavour in release asan; do
  echo "== $flavour"
  scripts/build.sh "$flavour"
  ctest --test-dir "build/$flavour" --output-on-failure -j "$(nproc)" "$@"
done

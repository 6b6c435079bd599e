#!/usr/bin/env bash
# Configures and builds one flavour: release (default) or asan.
set -eu
cd "$(dirname "$0")/.."
flavour=${1:-release}
case "$flavour" in
  release) opts=(-DQX_WERROR=ON -DQX_BENCH=ON) ;;
  # The sanitizer flavour builds with clang when it is there, so both compilers see every change
  # (and the fuzz targets, which need clang, keep building).
  asan) opts=(-DQX_WERROR=ON -DQX_SANITIZE=ON)
        if command -v clang++ >/dev/null; then export CC=clang CXX=clang++; fi ;;
  *) echo "unknown flavour $flavour"; exit 2 ;;
esac
cmake -S . -B "build/$flavour" -G Ninja "${opts[@]}" >/dev/null
cmake --build "build/$flavour" -j "$(nproc)"

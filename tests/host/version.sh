#!/usr/bin/env bash
# `qxrtf version` starts the module, prints its version and shuts it down cleanly.
set -eu
out=$("$1" version)
[ "$out" = "23" ] || { echo "expected 23, got: $out"; exit 1; }

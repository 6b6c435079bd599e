#!/usr/bin/env bash
# Sets up, builds and runs the main job: the host starts the module and prints its version.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
build/release/bin/qxrtf version

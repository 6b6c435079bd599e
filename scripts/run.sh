#!/usr/bin/env bash
# Sets up, builds and runs the main job: the host converts a sample HTML file to RTF and to
# plain text, then that RTF back to HTML through the older producer and through the default
# road (HTML5).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
q=build/release/bin/qxrtf
out=build/run
mkdir -p "$out"
$q html2rtf tests/data/sample.html "$out/sample.rtf"
$q html2txt tests/data/sample.html "$out/sample.txt"
$q rtf2html --option 1 "$out/sample.rtf" "$out/sample.html"
$q rtf2html "$out/sample.rtf" "$out/sample5.html"
for f in sample.rtf sample.txt sample.html sample5.html; do
    echo "== $out/$f"
    cat "$out/$f"
    echo
done

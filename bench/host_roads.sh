#!/usr/bin/env bash
# Times qxrtf on the 20 MB documents bench_roads generates, one verb per road: median wall time
# of N runs (default 5) as MB/s of input, and the largest peak resident memory seen.
# Usage: bench/host_roads.sh [BUILD_DIR] [N]   (BUILD_DIR defaults to build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/release}/bin"
n="${2:-5}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
QX_BENCH_DOCUMENTS="$dir" "$bin/bench_roads" --benchmark_filter=none >/dev/null 2>&1 || true
roads=("RTFToOlderHTML:rtf2html --option 1:roads.rtf" "RTFToHTML5:rtf2html:roads.rtf"
       "RTFToText:rtf2txt:roads.rtf" "HTMLToText:html2txt:roads.html" "HTMLToRTF:html2rtf:roads.html"
       "TextToHTML:txt2html:roads.txt" "TextToRTF:txt2rtf:roads.txt")
for r in "${roads[@]}"; do
  IFS=: read -r name verb file <<<"$r"
  size=$(stat -c %s "$dir/$file")
  times=() peak=0
  for ((i = 0; i < n; i++)); do
    # shellcheck disable=SC2086
    out=$( { /usr/bin/time -f "%e %M" "$bin/qxrtf" $verb "$dir/$file" "$dir/out" ; } 2>&1 | tail -1)
    read -r t m <<<"$out"
    times+=("$t")
    ((m > peak)) && peak=$m
  done
  med=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((n + 1) / 2))p")
  awk -v name="$name" -v s="$size" -v t="$med" -v p="$peak" \
    'BEGIN { printf "%-16s %8.1f MB/s  %7.1f MB peak\n", name, s / 1048576 / t, p / 1024 }'
done

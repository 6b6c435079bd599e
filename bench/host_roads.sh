#!/usr/bin/env bash
# Times qxrtf on the 20 MB documents bench_roads generates, one verb per road, against the
# road's own benchmark taken right after: min and median wall time of N runs (default 7,
# process start included), MB/s of input at the median, the peak resident memory of one more
# run, the benchmark's min and median of 5 repetitions, and the ratios of mins and of medians.
# Usage: bench/host_roads.sh [BUILD_DIR] [N]   (BUILD_DIR defaults to build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/release}/bin"
n="${2:-7}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
QX_BENCH_DOCUMENTS="$dir" "$bin/bench_roads" --benchmark_filter=none >/dev/null 2>&1 || true
roads=("RTFToOlderHTML:rtf2html --option 1:roads.rtf" "RTFToHTML5:rtf2html:roads.rtf"
       "RTFToText:rtf2txt:roads.rtf" "HTMLToText:html2txt:roads.html" "HTMLToRTF:html2rtf:roads.html"
       "TextToHTML:txt2html:roads.txt" "TextToRTF:txt2rtf:roads.txt")
# The k-th of the sorted numbers on standard input (1 = the smallest).
nth() { sort -n | sed -n "${1}p"; }
for r in "${roads[@]}"; do
  IFS=: read -r name verb file <<<"$r"
  size=$(stat -c %s "$dir/$file")
  times=()
  for ((i = 0; i < n; i++)); do
    # The shell's own clock, in microseconds: a `date` on each side would add two process
    # starts (about 1.5 ms each here) to every run.
    a=${EPOCHREALTIME/[.,]/}
    # shellcheck disable=SC2086
    "$bin/qxrtf" $verb "$dir/$file" "$dir/out"
    b=${EPOCHREALTIME/[.,]/}
    times+=("$((b - a))")
  done
  # shellcheck disable=SC2086
  peak=$( { /usr/bin/time -f "%M" "$bin/qxrtf" $verb "$dir/$file" "$dir/out"; } 2>&1 | tail -1)
  hmin=$(printf '%s\n' "${times[@]}" | nth 1)
  hmed=$(printf '%s\n' "${times[@]}" | nth $(((n + 1) / 2)))
  bench=$("$bin/bench_roads" --benchmark_filter="BM_$name/" --benchmark_repetitions=5 2>/dev/null |
          awk '$1 == "BM_'"$name"'/real_time" { print $2 }')
  bmin=$(printf '%s\n' "$bench" | nth 1)
  bmed=$(printf '%s\n' "$bench" | nth 3)
  awk -v name="$name" -v s="$size" -v hmin="$hmin" -v hmed="$hmed" -v p="$peak" -v bmin="$bmin" -v bmed="$bmed" \
    'BEGIN { printf "%-15s qxrtf min %6.1f med %6.1f ms %7.1f MB/s %6.1f MB peak | bench min %6.1f med %6.1f ms | ratio min %.2f med %.2f\n",
             name, hmin / 1000, hmed / 1000, s / 1048576 / (hmed / 1e6), p / 1024, bmin, bmed, hmin / 1000 / bmin, hmed / 1000 / bmed }'
done

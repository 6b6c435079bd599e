#!/usr/bin/env bash
# Every file of the HTML corpus through html2txt and html2rtf, and every RTF file of the RTF
# corpus through the older HTML producer, the HTML5 export and RTF to text, as a person runs them: no crash, no hang, no
# sanitizer report and no string block left live (the host exits 70 then). An HTML file
# may fail to parse; that is the module's error, reported as such.
set -u
q=$1
corpus=${QX_CORPUS:-$3}
[ -d "$corpus/html" ] && [ -d "$corpus/rtf" ] || { echo "no corpus at $corpus"; exit 1; }
err=$(mktemp)
trap 'rm -f "$err"' EXIT
failures=0
fail() { echo "FAIL: $*"; sed -n 1,20p "$err"; failures=$((failures + 1)); }

run() { # accepted failure text (empty: none), verb and arguments...
    local accepted=$1
    shift
    timeout 60 "$q" "$@" >/dev/null 2>"$err"
    local rc=$?
    if grep -q -E 'Sanitizer|runtime error:' "$err"; then
        fail "$* : sanitizer report"
    elif [ $rc -eq 0 ]; then
        :
    elif [ $rc -eq 124 ]; then
        fail "$* : no answer after 60 s"
    elif [ $rc -eq 1 ] && [ -n "$accepted" ] && grep -q "^qxrtf: $accepted" "$err"; then
        :
    else
        fail "$* : exit status $rc"
    fi
}

n=0
while IFS= read -r -d '' f; do
    run 'HTML parse error at line' html2txt "$f"
    run 'HTML parse error at line' html2rtf "$f"
    n=$((n + 1))
done < <(find "$corpus/html" -type f -print0 | sort -z)
while IFS= read -r -d '' f; do
    run '' rtf2html --option 1 "$f"
    run '' rtf2html "$f"
    run '' rtf2txt "$f"
    n=$((n + 1))
done < <(find "$corpus/rtf" -type f -name '*.rtf' -print0 | sort -z)
[ $n -gt 0 ] || { echo "no corpus files under $corpus"; exit 1; }
echo "$n files, $failures failures"
[ $failures -eq 0 ]

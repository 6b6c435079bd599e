#!/usr/bin/env bash
# `qxrtf render` lays RTF and HTML out through the module's display parsers and saves one PNG:
# its width is the one asked for, its resolution scales the drawing, and every RTF and HTML
# file of the corpus gives a PNG without a crash, a hang or a sanitizer report.
set -u
q=$1
data=$2
corpus=${QX_CORPUS:-$3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*"; sed -n 1,20p "$out/err"; failures=$((failures + 1)); }

# Width and height of a PNG file from its header, "W H".
taille() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
png() { [ "$(od -An -c -j1 -N3 "$1" 2>/dev/null | tr -d ' ')" = "PNG" ]; }

render() { # expected status, arguments...
    local want=$1
    shift
    timeout 120 "$q" render "$@" >/dev/null 2>"$out/err"
    local rc=$?
    if grep -q -E 'Sanitizer|runtime error:' "$out/err"; then fail "render $* : sanitizer report"
    elif [ $rc -ne "$want" ]; then fail "render $* : exit status $rc, not $want"
    fi
    return $rc
}

# Usage errors.
render 2
render 2 "$data/sample.rtf"
render 2 "$data/sample.rtf" "$out/a.png" --width 0
render 2 "$data/sample.rtf" "$out/a.png" --dpi x
cp "$data/sample.rtf" "$out/sample.txt"
render 2 "$out/sample.txt" "$out/a.png"
render 1 "$out/absent.rtf" "$out/a.png"

# The width asked for, the height of the text; twice the resolution, twice the height.
if render 0 "$data/sample.rtf" "$out/s96.png" --width 600 && render 0 "$data/sample.rtf" "$out/s192.png" --width 600 --dpi 192; then
    read -r w96 h96 < <(taille "$out/s96.png")
    read -r w192 h192 < <(taille "$out/s192.png")
    [ "$w96" = 600 ] && [ "$w192" = 600 ] || fail "widths $w96 and $w192, not 600"
    [ "$h96" -gt 10 ] && [ "$h192" -ge $((2 * h96 - 4)) ] && [ "$h192" -le $((2 * h96 + 4)) ] ||
        fail "heights $h96 at 96 dpi and $h192 at 192"
fi
if render 0 "$data/sample.html" "$out/h.png" --width 500; then
    read -r w h < <(taille "$out/h.png")
    [ "$w" = 500 ] && [ "$h" -gt 10 ] || fail "sample.html drawn $w x $h"
fi

n=0
while IFS= read -r -d '' f; do
    if render 0 "$f" "$out/c.png" --width 640; then
        png "$out/c.png" || fail "$f : no PNG written"
    fi
    rm -f "$out/c.png"
    n=$((n + 1))
done < <(find "$corpus/rtf" "$corpus/html" -type f \( -name '*.rtf' -o -name '*.html' -o -name '*.htm' \) -print0 | sort -z)
[ "$n" -ge 80 ] || fail "only $n corpus files found"
[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }

#!/usr/bin/env bash
# The conversion verbs from a shell: standard input and output, files, options, encodings
# and the module's errors.
set -u
q=$1
data=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Text to HTML, the one-argument and the two-argument overloads. Text is read as UTF-8, or as
# Windows-1252 when it is not UTF-8; the HTML comes back as UTF-8.
check_txt2html() { # expected, printf input, options...
    local want=$1 in=$2
    shift 2
    local got
    got=$(printf "$in" | "$q" txt2html "$@") || fail "txt2html $* exited $?"
    [ "$got" = "$want" ] || fail "txt2html $* of '$in': got '$got', expected '$want'"
}
check_txt2html 'a&nbsp; b' 'a  b'
check_txt2html 'caf&eacute; &lt;b&gt;' 'caf\xc3\xa9 <b>'
check_txt2html 'caf&eacute;' 'caf\xe9'
check_txt2html $'\xd0\x96 &#233;' '\xd0\x96 \xc3\xa9' --charset 204
check_txt2html 'a<br />b' '\xef\xbb\xbfa\r\nb'

# Files in and out; "-" is standard input.
printf 'x  y' >"$tmp/in.txt"
"$q" txt2html "$tmp/in.txt" "$tmp/out.html" || fail "txt2html IN OUT exited $?"
[ "$(cat "$tmp/out.html")" = 'x&nbsp; y' ] || fail "txt2html IN OUT wrote '$(cat "$tmp/out.html")'"
[ "$(printf 'p  q' | "$q" txt2html -)" = 'p&nbsp; q' ] || fail "txt2html - did not read standard input"

# Standard input from a file is read from where it stands, past a page edge or not, and left
# at its end.
{ head -c 5000 /dev/zero | tr '\0' 'x'; printf 'Y  Z'; } >"$tmp/offset.txt"
for skip in 5 4099 4096; do
    want=$(tail -c +$((skip + 1)) "$tmp/offset.txt" | "$q" txt2html) || fail "txt2html of a pipe exited $?"
    got=$( { dd bs=$skip count=1 of=/dev/null status=none; "$q" txt2html; printf '[%s]' "$(wc -c)"; } <"$tmp/offset.txt") ||
        fail "txt2html of standard input past $skip bytes exited $?"
    [ "$got" = "$want[0]" ] || fail "txt2html of standard input past $skip bytes: '${got: -40}'"
done

# An existing output file holds exactly the result afterwards, whether it was longer or
# shorter; a failed conversion leaves it as it was.
head -c 100000 /dev/zero | tr '\0' 'z' >"$tmp/long.html"
"$q" txt2html "$tmp/in.txt" "$tmp/long.html" || fail "txt2html over a longer file exited $?"
[ "$(cat "$tmp/long.html")" = 'x&nbsp; y' ] || fail "txt2html over a longer file left $(wc -c <"$tmp/long.html") bytes"
printf 'ab' >"$tmp/short.rtf"
"$q" txt2rtf "$tmp/in.txt" "$tmp/short.rtf" || fail "txt2rtf over a shorter file exited $?"
cmp -s "$tmp/short.rtf" <("$q" txt2rtf "$tmp/in.txt") || fail "txt2rtf over a shorter file differs from standard output"
: >"$tmp/empty.txt"
"$q" txt2html "$tmp/empty.txt" "$tmp/short.rtf" || fail "txt2html of an empty file over a file exited $?"
[ ! -s "$tmp/short.rtf" ] || fail "an empty result left bytes in an existing file"
printf 'kept' >"$tmp/kept.txt"
printf '<p>x</p>\n<a' >"$tmp/broken.html"
"$q" html2txt "$tmp/broken.html" "$tmp/kept.txt" 2>/dev/null && fail "html2txt of broken HTML succeeded"
[ "$(cat "$tmp/kept.txt")" = 'kept' ] || fail "a failed conversion changed the existing output file"

# A large text takes other roads through the host's memory (slices decoded side by side, the
# heap prepared for its RTF, no second start for a file of known size): the same bytes as
# through a pipe, whose size the host does not know.
awk 'BEGIN { for (i = 0; i < 60000; i++) printf "ligne %d: caf\303\251 \342\202\254 {x} \360\237\230\200\tfin\n", i }' >"$tmp/large.txt"
for verb in txt2rtf txt2html; do
    cat "$tmp/large.txt" | "$q" $verb >"$tmp/large.pipe" || fail "$verb of a large pipe exited $?"
    "$q" $verb "$tmp/large.txt" "$tmp/large.file" || fail "$verb of a large file exited $?"
    "$q" $verb <"$tmp/large.txt" >"$tmp/large.stdin" || fail "$verb of a large standard input exited $?"
    cmp -s "$tmp/large.pipe" "$tmp/large.file" || fail "$verb of a large file differs from a pipe's"
    cmp -s "$tmp/large.pipe" "$tmp/large.stdin" || fail "$verb of a large standard input differs from a pipe's"
done

# RTF to the older HTML.
"$q" rtf2html --option 1 "$data/sample.rtf" "$tmp/sample.html" || fail "rtf2html --option 1 exited $?"
grep -q 'Caf&eacute; and cr&egrave;me' "$tmp/sample.html" || fail "rtf2html --option 1: $(cat "$tmp/sample.html")"
grep -q '<b>module</b>' "$tmp/sample.html" || fail "rtf2html --option 1 lost the bold run"

# RTF to HTML5 (the default road) and to text.
"$q" rtf2html "$data/sample.rtf" "$tmp/sample5.html" || fail "rtf2html exited $?"
grep -q '^<p style="margin:0;' "$tmp/sample5.html" || fail "rtf2html: $(head -c 300 "$tmp/sample5.html")"
grep -q $'Caf\xc3\xa9 and cr\xc3\xa8me' "$tmp/sample5.html" || fail "rtf2html lost the accents: $(cat "$tmp/sample5.html")"
grep -q 'font-weight:bold">module</span>' "$tmp/sample5.html" || fail "rtf2html lost the bold run"
grep -q '<body' "$tmp/sample5.html" && fail "rtf2html wrote a whole page"
"$q" rtf2txt "$data/sample.rtf" "$tmp/sample5.txt" || fail "rtf2txt exited $?"
grep -q $'Caf\xc3\xa9 and cr\xc3\xa8me' "$tmp/sample5.txt" || fail "rtf2txt: $(cat "$tmp/sample5.txt")"
grep -q '<' "$tmp/sample5.txt" && fail "rtf2txt left markup"
[ "$(printf '{\\rtf1 a\\par b}' | "$q" rtf2txt | tr -d '\r' | tr -s '\n' ' ')" = 'a b' ] || fail "rtf2txt of two paragraphs"

# HTML to text and to RTF, and that RTF back to HTML.
"$q" html2txt "$data/sample.html" "$tmp/sample.txt" || fail "html2txt exited $?"
grep -q $'^Quarterly note\r$' "$tmp/sample.txt" || fail "html2txt: $(cat "$tmp/sample.txt")"
grep -q 'Entities such as é, & and <tags> come through.' "$tmp/sample.txt" || fail "html2txt lost the entities"
"$q" html2rtf "$data/sample.html" "$tmp/sample.rtf" || fail "html2rtf exited $?"
head -c 6 "$tmp/sample.rtf" | grep -q '^{\\rtf1$' || fail "html2rtf: $(head -c 200 "$tmp/sample.rtf")"
"$q" rtf2html --option 1 <"$tmp/sample.rtf" | grep -q 'Entities such as &eacute;, &amp; and &lt;tags&gt;' ||
    fail "html2rtf then rtf2html lost the text"
"$q" rtf2html <"$tmp/sample.rtf" | grep -q $'Entities such as \xc3\xa9, &amp; and <wbr>&lt;tags&gt;' ||
    fail "html2rtf then rtf2html (HTML5) lost the text"
[ "$(printf 'x &amp; y' | "$q" html2txt --charset 65001)" = 'x & y' ] || fail "html2txt --charset"

# A module error: its text on standard error, a non-zero status, no output.
printf '<p>x</p>\n<a' | "$q" html2txt >"$tmp/err.out" 2>"$tmp/err.txt" && fail "html2txt of broken HTML succeeded"
grep -q '^qxrtf: HTML parse error at line 2: ' "$tmp/err.txt" || fail "html2txt error text: $(cat "$tmp/err.txt")"
[ ! -s "$tmp/err.out" ] || fail "html2txt wrote output after an error"

# Usage errors.
"$q" txt2html --charset x </dev/null 2>/dev/null; [ $? -eq 2 ] || fail "--charset x was accepted"
"$q" txt2rtf --charset 0 </dev/null 2>/dev/null; [ $? -eq 2 ] || fail "txt2rtf took --charset"
"$q" txt2html "$tmp/missing" 2>/dev/null; [ $? -eq 1 ] || fail "a missing input did not fail"
exit 0

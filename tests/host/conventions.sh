#!/usr/bin/env bash
# Command-line conventions: help, version, usage errors, empty input, and how HTML finds its
# encoding without --charset.
set -u
q=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for h in --help -h; do
    "$q" "$h" >"$tmp/out" 2>"$tmp/err" || fail "$h exited $?"
    grep -q '^usage: qxrtf' "$tmp/out" || fail "$h printed no usage on standard output"
    [ ! -s "$tmp/err" ] || fail "$h wrote to standard error"
done
for args in "" "bogus" "--bogus"; do
    # shellcheck disable=SC2086
    "$q" $args >"$tmp/out" 2>"$tmp/err" </dev/null
    [ $? -eq 2 ] || fail "'qxrtf $args' did not exit 2"
    grep -q '^usage: qxrtf' "$tmp/err" || fail "'qxrtf $args' printed no usage on standard error"
    [ ! -s "$tmp/out" ] || fail "'qxrtf $args' wrote to standard output"
done
[ "$("$q" --version)" = "$("$q" version)" ] || fail "--version differs from version"

# An empty input gives an empty output for every verb, from standard input and from a file.
: >"$tmp/empty"
for verb in rtf2html rtf2txt txt2html txt2rtf html2txt html2rtf; do
    out=$(: | "$q" $verb 2>"$tmp/err") || fail "$verb of empty input exited $?: $(cat "$tmp/err")"
    [ -z "$out" ] || fail "$verb of empty input wrote '$out'"
    "$q" $verb "$tmp/empty" "$tmp/out" || fail "$verb of an empty file exited $?"
    [ ! -s "$tmp/out" ] || fail "$verb of an empty file wrote something"
done
out=$(: | "$q" rtf2html --option 1) || fail "rtf2html --option 1 of empty input exited $?"
[ -z "$out" ] || fail "rtf2html --option 1 of empty input wrote '$out'"

# UTF-8 HTML without --charset: the META forms and the byte-order mark.
check_html2txt() { # expected, printf input, options...
    local want=$1 in=$2
    shift 2
    local got
    got=$(printf "$in" | "$q" html2txt "$@") || fail "html2txt $* exited $?"
    [ "$got" = "$want" ] || fail "html2txt $* of '$in': got '$got', expected '$want'"
}
check_html2txt 'é' '<meta charset="utf-8"><p>\xc3\xa9</p>'
check_html2txt 'é' '<head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"></head><p>\xc3\xa9</p>'
check_html2txt 'é' '\xef\xbb\xbf<p>\xc3\xa9</p>'
check_html2txt 'é' '<p>\xe9</p>' --charset 0
# --charset wins over the META.
check_html2txt 'Ã©' '<meta charset="utf-8"><p>\xc3\xa9</p>' --charset 0
exit 0

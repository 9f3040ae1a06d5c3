#!/usr/bin/env bash
# Fails while a text the program shows is missing from a translation file,
# untranslated there, or kept there after it left the sources: lupdate runs
# over copies of the committed files, which must come out unchanged and
# without unfinished entries.
# Usage: translations_complete.sh LUPDATE SOURCE_ROOT TS_FILE... -- DIR...
set -euo pipefail
lupdate=$1 root=$2
shift 2
ts_files=()
while [[ $1 != -- ]]; do ts_files+=("$1"); shift; done
shift
dirs=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copies=()
for ts in "${ts_files[@]}"; do
    cp "$ts" "$work/"
    copies+=("$work/$(basename "$ts")")
done
cd "$root"
"$lupdate" -silent -locations none -no-obsolete -extensions cpp,h -I "$root" "${dirs[@]}" -ts "${copies[@]}"

status=0
for ts in "${ts_files[@]}"; do
    copy="$work/$(basename "$ts")"
    if ! diff -u "$ts" "$copy" >"$work/diff"; then
        echo "FAIL: $(basename "$ts") is not up to date with the sources (build the target notara_lupdate):"
        cat "$work/diff"
        status=1
    fi
    if grep -n 'type="unfinished"\|type="vanished"\|type="obsolete"' "$copy"; then
        echo "FAIL: $(basename "$ts") has texts without a translation (above)"
        status=1
    fi
done
((status == 0)) && echo "PASS: every text has its translation in ${#ts_files[@]} files"
exit $status

#!/usr/bin/env bash
# Searching the built user guide: its definition pages, shown only in the popup, are never listed
# as results, while the chapters that use the same words are.
# Usage: guide_search_test.sh QUILLETC GUIDE
set -u
quilletc=$1
guide=$2
failed=0

# query | options | a line that must be in the output ("-": no result at all) | a text that must not be
cases=(
  "trailer|--whole|-|"
  "trailer|--whole --contents-area ''|Definition: Container and archive	quillet://ebook/contents/defs/archive.html|"
  "staging folder||Every project setting	quillet://ebook/settings.html|Definition:"
  "staging folder|--contents-area ''|Definition: Staging folder	quillet://ebook/contents/defs/staging.html|"
  "e|--any|Every project setting	quillet://ebook/settings.html|Definition:"
)

for case in "${cases[@]}"; do
  IFS='|' read -r query options want refuse <<<"$case"
  out=$(eval "\"\$quilletc\" search \"\$guide\" \"\$query\" $options")
  status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL [$query $options]: exit status $status"; failed=1; continue
  fi
  if [ "$want" = - ] && [ -n "$out" ]; then
    echo "FAIL [$query $options]: found, though only a definition holds the word:"; echo "$out"; failed=1
  elif [ "$want" != - ] && ! grep -qxF "$want" <<<"$out"; then
    echo "FAIL [$query $options]: no line '$want' in:"; echo "$out"; failed=1
  fi
  if [ -n "$refuse" ] && grep -qF "$refuse" <<<"$out"; then
    echo "FAIL [$query $options]: '$refuse' listed in:"; echo "$out"; failed=1
  fi
done

[ $failed -eq 0 ] && echo "guide search: all cases passed"
exit $failed

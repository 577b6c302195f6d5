#!/usr/bin/env bash
# Fails when a section of a deliverable in the given folder does not start
# on a 4 KB page of its file. Wine maps such a section from the file only
# when it does; otherwise it copies the whole section into the process's
# private memory at load, debug information included, so the memory of a
# program changes with where an unrelated change happened to move a section.
set -euo pipefail
bin=$1
found=0; bad=0
for f in "$bin"/*.dll "$bin"/*.exe; do
  [ -e "$f" ] || continue
  found=$((found + 1))
  name=$(basename "$f")
  # Read first: a failure inside the loop's input would go unnoticed.
  if ! headers=$(x86_64-w64-mingw32-objdump -h "$f"); then
    echo "$name: objdump cannot read its section headers"
    bad=1
    continue
  fi
  # objdump -h: "Idx Name Size VMA LMA File-off Algn"; sections without
  # data in the file (.bss) have offset 0.
  while read -r section offset; do
    if (( 16#$offset % 4096 != 0 )); then
      echo "$name: $section starts at file offset 0x$offset, not on a 4 KB page"
      bad=1
    fi
  done < <(awk '$1 ~ /^[0-9]+$/ { print $2, $6 }' <<<"$headers")
done
[ $found -gt 0 ] || { echo "no deliverables in $bin"; exit 1; }
[ $bad -eq 0 ] && echo "checked $found deliverables"
exit $bad

#!/usr/bin/env bash
# Fails when a deliverable in the given folder imports anything but Windows
# system libraries (sqlite3.dll is allowed for the server, which links it).
set -euo pipefail
bin=$1
system='^(kernel32|user32|gdi32|gdiplus|advapi32|shell32|shlwapi|ole32|oleaut32|comctl32|comdlg32|uxtheme|urlmon|version|msvcrt|ws2_32|rpcrt4|msimg32|dbghelp|riched20|bcrypt|api-ms-win-[a-z0-9-]+)\.dll$'
found=0; bad=0
for f in "$bin"/*.dll "$bin"/*.exe; do
  [ -e "$f" ] || continue
  found=$((found + 1))
  name=$(basename "$f")
  # Read first: a failure inside the loop's input would go unnoticed.
  if ! headers=$(x86_64-w64-mingw32-objdump -p "$f"); then
    echo "$name: objdump cannot read its imports"
    bad=1
    continue
  fi
  while read -r dll; do
    lower=$(echo "$dll" | tr 'A-Z' 'a-z')
    if [[ "$lower" =~ $system ]]; then continue; fi
    if [ "$lower" = sqlite3.dll ] && [ "$name" = Relvabind.dll ]; then continue; fi
    echo "$name imports $dll"
    bad=1
  done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
done
[ $found -gt 0 ] || { echo "no deliverables in $bin"; exit 1; }
[ $bad -eq 0 ] && echo "checked $found deliverables"
exit $bad

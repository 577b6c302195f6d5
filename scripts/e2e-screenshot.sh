#!/bin/sh
# Saves the whole X screen, the part GEOMETRY (WxH+X+Y) of it, or one X
# window (id:XID) as a PNG; started by the end-to-end test from inside Wine.
# The picture is written under a temporary name and then renamed, so the
# test sees it only when it is complete.
# Usage: e2e-screenshot.sh FILE.png [GEOMETRY | id:XID]
set -eu
case "${2:-}" in
  "") xwd -root -silent | convert xwd:- "png:$1.part" ;;
  id:*) xwd -id "${2#id:}" -silent | convert xwd:- "png:$1.part" ;;
  *) xwd -root -silent | convert xwd:- -crop "$2" +repage "png:$1.part" ;;
esac
mv -f "$1.part" "$1"

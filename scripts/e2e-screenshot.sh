#!/bin/sh
# Saves the whole X screen as a PNG; started by the end-to-end test from inside
# Wine. The picture is written under a temporary name and then renamed, so the
# test sees it only when it is complete.
# Usage: e2e-screenshot.sh FILE.png
set -eu
xwd -root -silent | convert xwd:- "png:$1.part"
mv -f "$1.part" "$1"

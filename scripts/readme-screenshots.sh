#!/usr/bin/env bash
# Copies the end-to-end run's pictures of the history window, the Options
# dialog and the export's progress (each cut from the screen to the window's
# own rectangle) into docs/screenshots/, where the README shows them. Run it
# after the e2e test passed: ctest --test-dir BUILD -L e2e.
# Usage: readme-screenshots.sh [BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
mkdir -p "$root/docs/screenshots"
for name in history-window options export-progress; do
  picture="$build/e2e/readme-$name.png"
  [ -s "$picture" ] || { echo "no $picture: run the e2e test first" >&2; exit 1; }
  cp "$picture" "$root/docs/screenshots/$name.png"
done
echo "docs/screenshots/ updated"

#!/usr/bin/env bash
# Runs one Windows program under Wine for CTest: one Wine prefix per build
# folder, made on first use with the crash debugger off, quiet Wine output.
# Usage: wine-run.sh --prefix DIR [--path DLLDIR] program.exe [args...]
set -euo pipefail
prefix=""; dllpath=""
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --path) dllpath=$2; shift 2 ;;
    *) break ;;
  esac
done
[ -n "$prefix" ] || { echo "wine-run: --prefix is required" >&2; exit 2; }

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# Unix TZ is misread by the C runtime inside Wine; tests set zones themselves.
# Wine takes its Windows time zone (summer time included) from the Unix TZ,
# so a test that needs such a zone names it in KELVARIN_WINE_TZ and clears TZ
# inside the process before it uses the C runtime's local time.
if [ -n "${KELVARIN_WINE_TZ:-}" ]; then export TZ=$KELVARIN_WINE_TZ; else unset TZ; fi

if [ ! -f "$prefix/.kelvarin-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.kelvarin-ready" ]; then
    rm -rf "$prefix"
    wineboot -i >/dev/null 2>&1 || true
    # No crash dialog: a crashing test must end, not wait for a click.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
    wineserver -w
    touch "$prefix/.kelvarin-ready"
  fi
  flock -u 9
  exec 9>&-
fi

# No window manager runs under Xvfb, and Wine waits two seconds for one on
# every hide or destroy of a shown top-level window: leave windows unmanaged.
# Checked apart from the first use so prefixes made before get it too.
if [ ! -f "$prefix/.kelvarin-unmanaged" ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 &&
    touch "$prefix/.kelvarin-unmanaged"
fi

if [ -n "$dllpath" ]; then
  export WINEPATH="Z:${dllpath//\//\\}"
fi
exec wine "$@"

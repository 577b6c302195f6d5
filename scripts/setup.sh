#!/usr/bin/env bash
# Prepares a Debian 12 machine to build and test Kelvarin: installs the
# cross toolchain, Wine and Xvfb, then fetches and builds SQLite and pugixml
# from Debian's source packages into a cache outside version control.
# Safe to run again: it does nothing that is already done.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${KELVARIN_DEPS:-$root/.deps}

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev mingw-w64-tools
  libwine-dev wine wine64 xvfb xauth x11-utils x11-apps imagemagick
  cmake ninja-build tcl googletest dpkg-dev make file python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$cache"

# Source entries derived from the machine's own binary entries, kept in a
# private folder so the system's package lists are left alone.
fetch_source() {
  local pkg=$1
  local dest=$cache/src/$pkg
  if ls -d "$dest"/"$pkg"-*/ >/dev/null 2>&1; then return 0; fi
  local apt=$cache/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$dest"
  if [ ! -s "$apt/sources.list.d/src.sources" ]; then
    : > "$apt/sources.list.d/src.sources"
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      sed -e 's/^Types:.*deb\b.*$/Types: deb-src/' "$f" >> "$apt/sources.list.d/src.sources"
      echo >> "$apt/sources.list.d/src.sources"
    done
    if [ -f /etc/apt/sources.list ]; then
      grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$apt/sources.list.d/src.list" || true
    fi
  fi
  local opts=(-o "Dir::Etc::sourcelist=/dev/null" -o "Dir::Etc::sourceparts=$apt/sources.list.d"
              -o "Dir::State::Lists=$apt/lists" -o "APT::Sandbox::User=root")
  if [ ! -f "$apt/lists/.updated" ]; then
    apt-get "${opts[@]}" update -qq
    touch "$apt/lists/.updated"
  fi
  (cd "$dest" && apt-get "${opts[@]}" source -qq "$pkg" >/dev/null)
}

build_sqlite() {
  local out=$cache/sqlite
  [ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ] && return 0
  fetch_source sqlite3
  local src
  src=$(ls -d "$cache"/src/sqlite3/sqlite3-*/ | head -n 1)
  echo "setup: making the SQLite amalgamation"
  local work=$cache/sqlite-build
  rm -rf "$work"; mkdir -p "$work"
  (cd "$work" && "$src/configure" >/dev/null && make -s sqlite3.c >/dev/null)
  mkdir -p "$out"
  cp "$work/sqlite3.c" "$work/sqlite3.h" "$out/"
  rm -rf "$work"
}

# SQLite's recovery interface, which reads what is still readable of a
# damaged database, is built into sqlite3.dll beside the amalgamation, so
# its sources come from the SQLite version the amalgamation was made from
# (recorded beside them). They go to a folder of their own, so a cache made
# before is only added to.
copy_sqlite_recover() {
  local out=$cache/sqlite-recover
  local files=(sqlite3recover.c sqlite3recover.h dbdata.c sqlite3ext.h)
  local version
  version=$(sed -n 's/^#define SQLITE_VERSION  *"\([^"]*\)".*/\1/p' "$cache/sqlite/sqlite3.h")
  if [ -z "$version" ]; then
    echo "setup: $cache/sqlite/sqlite3.h names no SQLite version" >&2
    exit 1
  fi
  local missing=0 f
  for f in "${files[@]}"; do [ -f "$out/$f" ] || missing=1; done
  [ $missing -eq 0 ] && [ "$(cat "$out/sqlite-version.txt" 2>/dev/null)" = "$version" ] && return 0
  fetch_source sqlite3
  local src="" dir
  for dir in "$cache"/src/sqlite3/sqlite3-*/; do
    if [ "$(cat "$dir/VERSION" 2>/dev/null)" = "$version" ]; then src=$dir; break; fi
  done
  if [ -z "$src" ]; then
    echo "setup: no SQLite $version source in $cache/src/sqlite3 for the recovery interface;" \
         "remove $cache/sqlite and $cache/src/sqlite3 to make both again" >&2
    exit 1
  fi
  local work=$cache/sqlite-recover.partial
  rm -rf "$work"; mkdir -p "$work"
  cp "$src/ext/recover/sqlite3recover.c" "$src/ext/recover/sqlite3recover.h" "$src/ext/recover/dbdata.c" \
     "$src/src/sqlite3ext.h" "$work/"
  echo "$version" > "$work/sqlite-version.txt"
  rm -rf "$out"
  mv "$work" "$out"
}

copy_pugixml() {
  local out=$cache/pugixml
  [ -f "$out/pugixml.cpp" ] && return 0
  fetch_source pugixml
  local src
  src=$(ls -d "$cache"/src/pugixml/pugixml-*/ | head -n 1)
  mkdir -p "$out"
  cp "$src/src/pugixml.cpp" "$src/src/pugixml.hpp" "$src/src/pugiconfig.hpp" "$out/"
}

build_sqlite
copy_sqlite_recover
copy_pugixml
echo "setup: ready (dependencies in $cache)"

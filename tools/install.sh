#!/usr/bin/env bash
# Puts every plug-in a build made into the per-user folders hosts scan.
#
#   tools/install.sh [--prefix DIR] [--dry-run] [PRESET]      (PRESET: linux, win64 or win32)
#
# linux (the default), under DIR or else $HOME:
#   NAME.so -> .vst/   NAME.clap -> .clap/   NAME.vst3/ -> .vst3/   NAME.lv2/ -> .lv2/
# win64, under DIR or else the wine prefix's %LOCALAPPDATA%\Programs\Common
# (${WINEPREFIX:-~/.wine}/drive_c/users/$USER/AppData/Local/Programs/Common):
#   NAME.dll -> VST2/   NAME.clap -> CLAP/   NAME.vst3/ -> VST3/
# win32 has no default (a 32-bit host has folders of its own): give --prefix.
# Copying the same files by hand does the same on a Windows machine.
# --dry-run prints what would be copied and touches nothing. An older copy
# of a plug-in is replaced whole.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix=""
dry=0
preset=linux
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) [ $# -ge 2 ] || { echo "install: --prefix needs a folder" >&2; exit 2; }
              prefix="$2"; shift 2 ;;
    --prefix=*) prefix="${1#--prefix=}"; shift ;;
    --dry-run) dry=1; shift ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    linux|win64|win32) preset="$1"; shift ;;
    *) echo "install: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
done

src="$root/build/$preset/plugins"
case "$preset" in
  linux)
    base="${prefix:-$HOME}"
    rules=("so:$base/.vst" "clap:$base/.clap" "vst3:$base/.vst3" "lv2:$base/.lv2") ;;
  win64)
    base="${prefix:-${WINEPREFIX:-$HOME/.wine}/drive_c/users/${USER:-$(id -un)}/AppData/Local/Programs/Common}"
    rules=("dll:$base/VST2" "clap:$base/CLAP" "vst3:$base/VST3") ;;
  win32)
    [ -n "$prefix" ] || { echo "install: win32 plug-ins go where your 32-bit host looks: give --prefix" >&2; exit 2; }
    rules=("dll:$prefix/VST2" "clap:$prefix/CLAP" "vst3:$prefix/VST3") ;;
esac

shopt -s nullglob
count=0
for rule in "${rules[@]}"; do
  ext="${rule%%:*}"
  dest="${rule#*:}"
  # Our products only: the test fixtures beside them are no plug-ins to install.
  for item in "$src"/quorvex*."$ext"; do
    name="$(basename "$item")"
    count=$((count + 1))
    if [ "$dry" = 1 ]; then
      echo "would install $item -> $dest/$name"
      continue
    fi
    mkdir -p "$dest"
    rm -rf "${dest:?}/$name"
    cp -r "$item" "$dest/$name"
    echo "installed $dest/$name"
  done
done
if [ "$count" -eq 0 ]; then
  echo "install: no plug-ins in $src; build first (tools/build-all.sh $preset)" >&2
  exit 1
fi

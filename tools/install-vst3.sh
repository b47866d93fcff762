#!/usr/bin/env bash
# Puts the VST 3 bundles of a build where hosts look for them:
#   tools/install-vst3.sh [preset]   (default linux)
# linux: into $VST3_INSTALL_DIR or ~/.vst3. win64 / win32: into the Windows
# user's VST 3 folder, $VST3_INSTALL_DIR or, under wine, the prefix's
# "Program Files/Common Files/VST3" (win64) or "Program Files (x86)/Common
# Files/VST3" (win32). The bundle's folder for this build's architecture is
# replaced; another architecture's folder in the same bundle stays.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-linux}"
src="$root/build/$preset/plugins"
case "$preset" in
  linux*) arch=x86_64-linux; default="$HOME/.vst3" ;;
  win64) arch=x86_64-win; default="${WINEPREFIX:-$HOME/.wine}/drive_c/Program Files/Common Files/VST3" ;;
  win32) arch=x86-win; default="${WINEPREFIX:-$HOME/.wine}/drive_c/Program Files (x86)/Common Files/VST3" ;;
  *) echo "install-vst3: unknown preset '$preset' (linux, win64 or win32)" >&2; exit 2 ;;
esac
dest="${VST3_INSTALL_DIR:-$default}"
shopt -s nullglob
bundles=("$src"/*.vst3)
if [ "${#bundles[@]}" -eq 0 ]; then
  echo "install-vst3: no VST 3 bundles in $src; build first (tools/build-all.sh $preset)" >&2
  exit 1
fi
for b in "${bundles[@]}"; do
  name="$(basename "$b")"
  if [ ! -d "$b/Contents/$arch" ]; then
    echo "install-vst3: $b has no Contents/$arch" >&2
    exit 1
  fi
  mkdir -p "$dest/$name/Contents"
  rm -rf "${dest:?}/$name/Contents/$arch"
  cp -r "$b/Contents/$arch" "$dest/$name/Contents/$arch"
  echo "installed $dest/$name/Contents/$arch"
done

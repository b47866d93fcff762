#!/usr/bin/env bash
# Puts the LV2 bundles of a build into the user's LV2 folder, where every
# Linux host looks: tools/install-lv2.sh [preset] (default linux), into
# $LV2_INSTALL_DIR or ~/.lv2. An older copy of a bundle is replaced whole.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-linux}"
src="$root/build/$preset/plugins"
dest="${LV2_INSTALL_DIR:-$HOME/.lv2}"
shopt -s nullglob
bundles=("$src"/*.lv2)
if [ "${#bundles[@]}" -eq 0 ]; then
  echo "install-lv2: no LV2 bundles in $src; build first (tools/build-all.sh $preset)" >&2
  exit 1
fi
mkdir -p "$dest"
for b in "${bundles[@]}"; do
  name="$(basename "$b")"
  rm -rf "${dest:?}/$name"
  cp -r "$b" "$dest/$name"
  echo "installed $dest/$name"
done

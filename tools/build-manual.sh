#!/usr/bin/env bash
# Builds the user manual into build/manual/html: the pages of docs/manual as
# HTML, with every editor pictured by quorvex-host snapshot from the linux
# build, so the manual never shows an old editor. Needs the linux build of
# the plug-ins and the host (tools/build-all.sh --shipped linux).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
host=build/linux/bin/quorvex-host
plugins=build/linux/plugins
out=build/manual/html
version="$(cmake -P cmake/PrintVersion.cmake)"
[ -x "$host" ] || { echo "build-manual: $host is missing; build linux first" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/images"
# The pictures, one line each: plug-in | snapshot arguments | picture name.
while IFS='|' read -r plugin args file; do
  [ -n "$plugin" ] || continue
  # shellcheck disable=SC2086
  eval "\"\$host\" snapshot \"\$plugins/\$plugin.so\" \"\$out/images/\$file.png\" $args" > /dev/null
done <<'EOF'
quorvex|--program 0|quorvex
quorvex_phaser|--program 0|quorvex_phaser
quorvex_chorus|--program 0|quorvex_chorus
quorvex_drive||quorvex_drive
quorvex_phaser|--program 0 --set 'english labels=off'|quorvex_phaser-ru
EOF
# Debian's python3-markdown belongs to the system's interpreter, which another
# python3 earlier on the PATH may not see.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
"$py" tools/build-manual.py docs/manual "$out" "$version"
# Fixed times, so the packages that carry the manual come out the same.
find "$out" -exec touch -h -d "@${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}" {} +
echo "wrote $out/index.html"

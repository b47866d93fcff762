#!/bin/sh
# The bundles' Turtle data through lilv's tools and against the LV2 schemas:
# any message on the error stream, or any schema error, fails.
set -u
plugins="$1"
# Only the bundles: the plug-ins folder also holds the VST 2 libraries.
path=$(mktemp -d)
errors=$(mktemp)
trap 'rm -rf "$errors" "$path"' EXIT
for b in "$plugins"/*.lv2; do ln -s "$b" "$path/"; done
export LV2_PATH="$path"
uris=$(lv2ls 2>>"$errors")
[ -n "$uris" ] || { echo "no plug-ins found in $plugins"; exit 1; }
for uri in $uris; do
  lv2info "$uri" >/dev/null 2>>"$errors" || echo "lv2info failed for $uri" >>"$errors"
done
if [ -s "$errors" ]; then
  echo "lilv reported:"; cat "$errors"; exit 1
fi
echo "$(echo "$uris" | wc -w) plug-ins load in lilv without a message"
if command -v sord_validate >/dev/null; then
  # The vocabulary bundles lv2-dev installs (schemas only): those without a binary.
  schemas=""
  for b in /usr/lib/lv2/*.lv2; do
    ls "$b"/*.so >/dev/null 2>&1 || schemas="$schemas $(ls "$b"/*.ttl)"
  done
  ours=$(find "$plugins" -path '*.lv2/*.ttl')
  if ! sord_validate $schemas $ours >"$errors" 2>&1; then
    echo "schema check:"; cat "$errors"; exit 1
  fi
  tail -n 1 "$errors"
fi

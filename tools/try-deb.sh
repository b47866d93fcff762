#!/usr/bin/env bash
# Installs dist/quorvex-plugins_VERSION_amd64.deb on this machine as a user
# would (apt install, as root), shows that Ardour's and Qtractor's plug-in
# scanners find the plug-ins where the package put them, with no search path
# set by hand (a fresh home folder, the hosts' own default paths), then purges
# the package and checks that none of its files is left.
#
#   tools/try-deb.sh            (as root; needs Debian's ardour and qtractor)
#
# A developer's tool: it changes the machine's installed packages for a
# minute, so it is not part of the test command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
version="$(cmake -P cmake/PrintVersion.cmake)"
deb="$root/dist/quorvex-plugins_${version}_amd64.deb"
[ -f "$deb" ] || { echo "try-deb: $deb is missing; run tools/package.sh linux" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "try-deb: run as root (apt install)" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/try-deb.XXXXXX")"
export HOME="$work/home"
mkdir -p "$HOME"
status=0

echo "== apt install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
dpkg -L quorvex-plugins | sort > "$work/files"
echo "installed $(wc -l < "$work/files") paths; quorvex-host: $(quorvex-host --help | head -n 1)"

echo "== Ardour: a fresh user, no plug-in path set"
cat > "$work/list.lua" <<EOF
ARDOUR.config ():set_hide_dummy_backend (false)
local s = create_session ("$work/session", "s", 48000)
assert (s, "no session")
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
  if string.find (p.name, "Quorvex") then print ("found:", p.type, p.name, p.path) end
end
close_session ()
EOF
# Ardour's scan: each VST 3 bundle and VST 2 library in its default folders
# goes through its scanner, as its "Scan for Plugins" does; LV2 bundles are
# found through lilv's default path.
scanned=0
for bundle in /usr/lib/vst3/quorvex*.vst3; do
  LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle" \
    > "$work/scan.txt" 2>&1 && scanned=$((scanned + 1))
done
for lib in /usr/lib/vst/quorvex*.so; do
  LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f "$lib" \
    > "$work/scan.txt" 2>&1 && scanned=$((scanned + 1))
done
echo "Ardour's scanners accepted $scanned of 8 VST 3 and VST 2 plug-ins"
timeout 300 ardour7-lua "$work/list.lua" 2>&1 | grep '^found:' | tee "$work/ardour.txt" || true
found=$(wc -l < "$work/ardour.txt")
echo "Ardour lists $found Quorvex plug-ins (4 products in VST 3, VST 2 and LV2 make 12)"
[ "$found" -ge 12 ] || status=1

echo "== Qtractor: its scanner on the plug-ins in its default folders, lilv for LV2"
# Debian's Qtractor scans VST 2 and CLAP plug-ins out of process, one file a
# run, and finds LV2 plug-ins through lilv's default path, as lv2ls does.
scan=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
: > "$work/qtractor.txt"
for f in /usr/lib/vst/quorvex*.so; do
  echo "VST:$f" | timeout 60 "$scan" >> "$work/qtractor.txt" 2>/dev/null || true
done
for f in /usr/lib/clap/quorvex*.clap; do
  echo "CLAP:$f" | timeout 60 "$scan" >> "$work/qtractor.txt" 2>/dev/null || true
done
env -u LV2_PATH lv2ls | grep -i quorvex | sed 's/^/LV2|/' >> "$work/qtractor.txt" || true
grep -a -E '^(VST|CLAP)\|Quorvex|^LV2\|' "$work/qtractor.txt" | cut -d'|' -f1-2 | tee "$work/qtractor-found.txt" || true
echo "Qtractor finds $(wc -l < "$work/qtractor-found.txt") Quorvex plug-ins (4 products in VST 2, CLAP and LV2 make 12)"
[ "$(wc -l < "$work/qtractor-found.txt")" -ge 12 ] || status=1

echo "== apt purge quorvex-plugins"
DEBIAN_FRONTEND=noninteractive apt-get purge -y quorvex-plugins > "$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; exit 1; }
left=0
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  # Folders other packages share stay, as they should.
  if [ -e "$path" ] && ! dpkg -S "$path" > /dev/null 2>&1; then
    echo "left behind: $path"
    left=$((left + 1))
  fi
done < "$work/files"
dpkg -s quorvex-plugins > /dev/null 2>&1 && { echo "still known to dpkg"; left=$((left + 1)); }
echo "after purge: $left paths of the package left"
[ "$left" -eq 0 ] || status=1
rm -rf "$work"
exit $status

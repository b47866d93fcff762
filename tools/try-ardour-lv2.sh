#!/usr/bin/env bash
# Tries the LV2 bundles of build/linux in Debian's Ardour 7 as a user would,
# and prints what it saw. Not part of the test command (slow, and it needs
# Ardour, which the setup step does not install).
#
#   tools/try-ardour-lv2.sh [--out DIR] [--display :N] [--dpi N] [--ui-scale PERCENT]
#
# --display :N        the number for the Xvfb it starts (default: a free one)
# --dpi N             the desktop's density there (its Xft.dpi; 96 is 1x, 192
#                     is 2x; default: none)
# --ui-scale PERCENT  Ardour's own GUI scaling preference (default 100),
#                     which Ardour gives the editors as ui:scaleFactor
#
# 1. Headless, through Ardour's Lua session tool and its dummy backend (white
#    noise at the inputs): each product on a bus with a factory preset (the
#    drive has none: its defaults). Prints the preset's port values Ardour
#    reports against those of the preset file, and exports two seconds with
#    the dry input on the left and the bus's right output on the right; the
#    dry side is rendered again by quorvex-host with the same preset and
#    block size, and the largest difference to Ardour's right side printed.
#    Products whose LFO runs free differ there by design: Ardour ran them
#    before the export started.
# 2. The GUI under Xvfb, on a JACK server of its own with the dummy driver: a
#    session holding the four products with their editor windows open. Each
#    window's picture goes to DIR with the scale its editor opened at, and
#    the editor's part of it is compared with the picture quorvex-host takes
#    of the same editor with the same preset at that scale (lamps and meters
#    may differ: Ardour runs audio, quorvex-host does not).
#
# Needs: ardour (ardour, ardour7-lua), jackd, Xvfb, ImageMagick, sox, xdotool,
# xwininfo and xrdb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

out=build/try-ardour-lv2
display=""
dpi=""
ui_scale=100
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="${2:?--out needs a folder}"; shift 2 ;;
    --display) display="${2:?--display needs :N}"; shift 2 ;;
    --dpi) dpi="${2:?--dpi needs a number}"; shift 2 ;;
    --ui-scale) ui_scale="${2:?--ui-scale needs a number}"; shift 2 ;;
    -h|--help) sed -n '2,31p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "try-ardour-lv2.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$dpi$ui_scale" in
  *[!0-9]*) echo "try-ardour-lv2.sh: --dpi and --ui-scale take whole numbers" >&2; exit 2 ;;
esac
for tool in ardour ardour7-lua jackd Xvfb import compare sox xdotool xwininfo xrdb; do
  command -v "$tool" >/dev/null || { echo "try-ardour-lv2.sh: needs $tool (apt-get install ardour jackd2 xvfb imagemagick sox xdotool x11-utils x11-xserver-utils)" >&2; exit 2; }
done
host=build/linux/bin/quorvex-host
plugins=build/linux/plugins
[ -x "$host" ] && [ -d "$plugins/quorvex.lv2" ] || { echo "try-ardour-lv2.sh: build first (tools/build-all.sh linux)" >&2; exit 2; }

rm -rf "$out"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$out/work"
mkdir -p "$work/lv2" "$work/home/.config/ardour7/export"
for b in "$plugins"/*.lv2; do ln -s "$(cd "$b" && pwd)" "$work/lv2/"; done
export LV2_PATH="$work/lv2:/usr/lib/lv2"
# A user of our own: no first-run wizard, JACK as the engine, and an export
# format of 32-bit float samples without dither.
export HOME="$work/home"
. "$root/tools/ardour-user.sh"
ardour_user JACK "" "" 2 ""
float_preset=6c1e3f0a-2d4b-4a8e-9f10-51a7c0de0f32
cat >"$HOME/.config/ardour7/export/float.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$float_preset" name="WAV float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="timespan" enabled="1"/>
  </ExportFilename>
</ExportPreset>
EOF

# name, factory preset number (0: none), the editor's size in editor units
products=("quorvex 9 790x350" "quorvex_phaser 4 274x350" "quorvex_chorus 9 274x350"
          "quorvex_drive 0 274x350")
uri_of() { sed -n 's/^<\(https:[^>]*\)>$/\1/p' "$plugins/$1.lv2/$1.ttl" | head -1; }
label_of() {  # bundle, preset number
  [ "$2" = 0 ] && return 0
  awk -v want="/preset/$2>" 'index($0, want) && /^</ {on=1} on && /rdfs:label/ {
    sub(/^[^"]*"/, ""); sub(/" ;$/, ""); print; exit }' "$plugins/$1.lv2/manifest.ttl"
}
lua_string() { printf '"%s"' "$(printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g')"; }

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

echo "== headless: Ardour's Lua session tool, dummy backend, white noise in"
status=0
for entry in "${products[@]}"; do
  read -r name number _ <<<"$entry"
  uri=$(uri_of "$name")
  label=$(label_of "$name" "$number")
  sess="$work/render-$name"
  cat >"$work/render.lua" <<EOF
local be = AudioEngine:set_backend("None (Dummy)", "", "")
be:set_device_name("Uniform White Noise")
Session = create_session("$sess", "render", 48000)
assert(Session, "no session")
local function bus(name)
  local r = Session:new_audio_route(2, 2, nil, 1, name, ARDOUR.PresentationInfo.Flag.AudioBus,
                                    ARDOUR.PresentationInfo.max_order):front()
  for c = 0, 1 do
    r:input():audio(c):disconnect_all()
    r:input():audio(c):connect("system:capture_1")
  end
  return r
end
-- Made by hand (auto-connection is off: it runs on a thread of its own and
-- would race these): the dry left and the wet right to the master bus.
local dry = bus("dry")
local wet = bus("wet")
for _, r in ipairs({dry, wet}) do
  for c = 0, 1 do r:output():audio(c):disconnect_all() end
end
dry:output():audio(0):connect("Master/audio_in 1")
wet:output():audio(1):connect("Master/audio_in 2")
for c = 0, 1 do
  local p = Session:master_out():input():audio(c)
  for _, o in ipairs({"dry/audio_out 1", "dry/audio_out 2", "wet/audio_out 1", "wet/audio_out 2"}) do
    if p:connected_to(o) then print("MASTER", c + 1, o) end
  end
end
local proc = ARDOUR.LuaAPI.new_plugin(Session, "$uri", ARDOUR.PluginType.LV2, $(lua_string "$label"))
assert(not proc:isnil(), "Ardour found no plug-in $uri")
wet:add_processor_by_index(proc, 0, nil, true)
local plugin = proc:to_insert():plugin(0)
print("PRESET", plugin:last_preset().valid, plugin:last_preset().label)
local k = 0
for i = 0, plugin:parameter_count() - 1 do
  if plugin:parameter_is_input(i) and plugin:parameter_is_control(i) then
    print("PORT", i, ARDOUR.LuaAPI.get_processor_param(proc, k))
    k = k + 1
  end
end
local e = Session:simple_export()
assert(e:set_preset("$float_preset"), "no float export preset")
e:set_folder("$work")
e:set_name("$name")
e:set_range(0, 96000)
print("EXPORT", e:run_export())
Session = nil
close_session()
EOF
  # Ardour's Lua session tool crashes now and then, with its own plug-ins
  # too, mostly on its way out, and its auto-connection sometimes wires a bus
  # to the master after ours despite ARDOUR_NO_AUTOCONNECT: what counts is an
  # export with the master wired as asked, given three tries.
  wired() {
    [ "$(grep -c '^MASTER' "$1")" = 2 ] && grep -q '^MASTER.1 dry/audio_out 1' "$1" &&
      grep -q '^MASTER.2 wet/audio_out 2' "$1"
  }
  for _ in 1 2 3; do
    rm -rf "$sess"
    ARDOUR_NO_AUTOCONNECT=1 sh -c 'timeout 300 ardour7-lua "$1" >"$2" 2>&1' sh \
      "$work/render.lua" "$work/render-$name.log" 2>/dev/null || true
    grep -q '^EXPORT.*true' "$work/render-$name.log" && wired "$work/render-$name.log" && break
  done
  grep -q '^EXPORT.*true' "$work/render-$name.log" || {
    echo "$name: Ardour did not export (log: $work/render-$name.log)"; status=1; continue; }
  wired "$work/render-$name.log" || {
    echo "$name: the master bus is not wired as asked (log: $work/render-$name.log)"; status=1; continue; }
  # The preset's values as the preset file and the plug-in's Turtle give
  # them, by port index, against what Ardour reports.
  ports=$(awk '/lv2:index/ {i=$2} /lv2:symbol/ {gsub(/[";]/, "", $2); print $2, i}' \
          "$plugins/$name.lv2/$name.ttl")
  checked=0 differ=0
  if [ "$number" != 0 ]; then
    file=$(printf '%s/%s.lv2/preset-%02d.ttl' "$plugins" "$name" "$number")
    while read -r symbol value; do
      index=$(awk -v s="$symbol" '$1 == s {print $2}' <<<"$ports")
      got=$(awk -v i="$index" '$1 == "PORT" && $2 == i {print $3}' "$work/render-$name.log")
      checked=$((checked + 1))
      awk -v a="$value" -v b="$got" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 1e-6 * (a < 0 ? -a : a) + 1e-6) }' \
        || { differ=$((differ + 1)); echo "   $symbol: preset $value, Ardour $got"; }
    done < <(awk '/lv2:symbol/ {gsub(/[";]/, "", $2); s=$2} /pset:value/ {print s, $2}' "$file")
  fi
  wav="$work/$name.wav"
  sox -V1 "$wav" -e floating-point -b 32 "$work/$name-dry.wav" remix 1 1
  args=(--block 1024 --rate 48000)
  [ -n "$label" ] && args+=(--program "$label")
  "$host" render "$plugins/$name.lv2" "$work/$name-dry.wav" "$work/$name-host.wav" "${args[@]}" >/dev/null
  wet_rms=$(sox -V1 "$wav" -n remix 2 stats 2>&1 | awk '/RMS lev dB/ {print $4}')
  diff_pk=$(sox -V1 -m -v 1 "$work/$name-host.wav" -v -1 "$wav" -n remix 2 stats 2>&1 | awk '/Pk lev dB/ {print $4}')
  printf '%-15s preset %-32s %2d/%-2d port values as in the preset; wet RMS %s dB; quorvex-host - Ardour: peak %s dB\n' \
    "$name" "\"${label:-(defaults)}\"" "$((checked - differ))" "$checked" "$wet_rms" "$diff_pk"
  [ "$differ" = 0 ] || status=1
done

echo
# Room for the four editors side by side at 2x; kept as it is when the last
# client leaves, so that the desktop's Xft.dpi stays.
if [ -n "$display" ]; then
  Xvfb "$display" -screen 0 2560x1600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
else
  Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=":$(cat "$work/display")"
fi
sleep 1
kill -0 "${pids[-1]}" 2>/dev/null || { echo "try-ardour-lv2.sh: Xvfb did not start on $display" >&2; exit 1; }
export DISPLAY="$display"
[ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
ardour_ui_scale "$ui_scale"
echo "== GUI: Ardour under Xvfb on $display (Xft.dpi ${dpi:-unset}, Ardour's GUI at $ui_scale %), JACK with the dummy driver"
export JACK_DEFAULT_SERVER="quorvex-try-$$"
jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
pids+=($!)
sleep 2
sess="$work/gui"
{
  echo 'AudioEngine:set_backend("JACK", "", "")'
  echo "Session = create_session(\"$sess\", \"gui\", 48000)"
  echo 'assert(Session, "no session")'
  for entry in "${products[@]}"; do
    read -r name number _ <<<"$entry"
    cat <<EOF
do
  local r = Session:new_audio_route(2, 2, nil, 1, "$name", ARDOUR.PresentationInfo.Flag.AudioBus,
                                    ARDOUR.PresentationInfo.max_order):front()
  local proc = ARDOUR.LuaAPI.new_plugin(Session, "$(uri_of "$name")", ARDOUR.PluginType.LV2, $(lua_string "$(label_of "$name" "$number")"))
  assert(not proc:isnil(), "no plug-in for $name")
  r:add_processor_by_index(proc, 0, nil, true)
end
EOF
  done
  echo 'Session:save_state("", false, false, false, false, false)'
  echo 'print("SAVED")'
  echo 'Session = nil'
  echo 'close_session()'
} >"$work/gui.lua"
for _ in 1 2 3; do
  rm -rf "$sess"
  sh -c 'timeout 300 ardour7-lua "$1" >"$2" 2>&1' sh "$work/gui.lua" "$work/gui-lua.log" \
    2>/dev/null || true
  grep -q '^SAVED' "$work/gui-lua.log" && break
done
grep -q '^SAVED' "$work/gui-lua.log" || { echo "the GUI session was not made (log: $work/gui-lua.log)"; exit 1; }
# Each product's editor window open when the session loads, apart on the
# screen for editors up to 2x; Ardour keeps that in the session's UI state.
python3 - "$sess/gui.ardour" "${products[@]}" <<'EOF'
import re, sys
path, products = sys.argv[1], [p.split()[0] for p in sys.argv[2:]]
xml = open(path).read()
windows = []
for n, name in enumerate(products):
    route = re.search(r'<Route [^>]*id="(\d+)" name="%s"' % re.escape(name), xml)
    proc = re.search(r'<Processor id="(\d+)"[^>]*type="lv2"', xml[route.end():])
    x, y = [(0, 0), (1700, 0), (0, 800), (700, 800)][n]
    windows.append('<Window name="P-%s-%s" visible="1" x-off="%d" y-off="%d" x-size="-1" '
                   'y-size="-1" custom-ui="1"/>' % (route.group(1), proc.group(1), x, y))
xml = xml.replace('</Session>', '<Extra><UI>%s</UI></Extra></Session>' % ''.join(windows))
open(path, 'w').write(xml)
EOF
ardour -n -a "$sess/gui.ardour" >"$work/ardour-gui.log" 2>&1 &
ardour_pid=$!
pids+=($ardour_pid)
for _ in $(seq 60); do
  [ "$(xdotool search --name '\[LV2\]$' 2>/dev/null | wc -l)" -ge "${#products[@]}" ] && break
  sleep 1
done
sleep 3
xdotool search --name '.' getwindowname %@ 2>/dev/null | sort -u | sed 's/^/   window: /'
for entry in "${products[@]}"; do
  read -r name number units <<<"$entry"
  label=$(label_of "$name" "$number")
  win=$(xdotool search --name "^$name: .*\[LV2\]$" 2>/dev/null | head -1 || true)
  if [ -z "$win" ]; then
    echo "$name: no editor window"; status=1; continue
  fi
  import -window "$win" "$out/ardour-$name.png"
  # The editor inside Ardour's window, and the scale it opened at.
  read -r ew eh ex ey <<<"$(editor_geometry "${units%x*}" "${units#*x}" "$win")" || true
  if [ -z "${ew:-}" ]; then
    echo "$name: no window of the editor's shape in Ardour's"; status=1; continue
  fi
  scale=$(awk -v w="$ew" -v u="${units%x*}" 'BEGIN {printf "%.4g", w / u}')
  read -r wx wy ww wh < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4}
    /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  args=(--scale "$scale")
  [ -n "$label" ] && args+=(--program "$label")
  "$host" snapshot "$plugins/$name.lv2" "$out/host-$name.png" "${args[@]}" >/dev/null
  size=$(identify -format '%wx%h' "$out/host-$name.png")
  convert "$out/ardour-$name.png" -crop "${ew}x${eh}+$((ex - wx))+$((ey - wy))" +repage "$work/editor-$name.png"
  differ=$(compare -metric AE "$work/editor-$name.png" "$out/host-$name.png" null: 2>&1 || true)
  total=$(( ${size%x*} * ${size#*x} ))
  printf '%-15s window "%s" %sx%s, the editor %sx%s (scale %s); pixels unlike quorvex-host'"'"'s picture at that scale (%s): %s of %s\n' \
    "$name" "$(xdotool getwindowname "$win")" "$ww" "$wh" "$ew" "$eh" "$scale" "$size" "$differ" "$total"
  # Lamps and meters move with the audio Ardour runs (quorvex-host runs
  # none for its picture); anything beyond a few per cent is another editor.
  [[ "$differ" =~ ^[0-9]+$ ]] && [ "$differ" -le $((total / 20)) ] || status=1
done
import -window root "$out/ardour-screen.png"
echo
echo "pictures in $out (ardour-*.png, host-*.png, ardour-screen.png)"
exit $status

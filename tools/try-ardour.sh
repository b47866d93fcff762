#!/usr/bin/env bash
# Tries the VST 3 bundles (or with --format vst2 the VST 2 libraries) in
# Ardour 7 (Debian's ardour package) as a new user would, without touching
# the caller's own setup: a fresh home folder gets the plug-ins
# (tools/install.sh), Ardour's scanner indexes them, a headless session
# (Ardour's Lua session tool on its dummy audio backend) renders a program of
# each through a stereo track, and with --editor Ardour itself opens under
# Xvfb and shows the first plug-in's editor in a screenshot. Each render is
# set beside quorvex-host's render of the same input and program.
#
#   tools/try-ardour.sh [--work DIR] [--format vst3|vst2]
#                       [--editor [--dpi N] [--ui-scale PERCENT]]
#
# With --editor the editor's size and the scale it implies are printed.
# --dpi N             the desktop's density (the Xvfb's Xft.dpi; 96 is 1x,
#                     192 is 2x). Default: no Xft.dpi at all.
# --ui-scale PERCENT  Ardour's own GUI scaling preference (default 100),
#                     which Ardour gives a VST 3 editor as its scale.
#
# Slow and dependent on Ardour's own behaviour: a developer's tool, not part
# of the test command. Needs a linux build (tools/build-all.sh linux).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work=""
editor=0
format=vst3
dpi=""
ui_scale=""
while [ $# -gt 0 ]; do
  case "$1" in
    --work) work="$2"; shift 2 ;;
    --editor) editor=1; shift ;;
    --format) format="$2"; shift 2 ;;
    --dpi) dpi="$2"; shift 2 ;;
    --ui-scale) ui_scale="$2"; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "try-ardour: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
done
case "$format" in
  vst3) kind=VST3 folder=.vst3 suffix=.vst3 scanner=ardour-vst3-scanner title='VST3' ;;
  vst2) kind=LXVST folder=.vst suffix=.so scanner=ardour-vst-scanner title='VST' ;;
  *) echo "try-ardour: --format is vst3 or vst2" >&2; exit 2 ;;
esac
case "$dpi" in
  "" | [1-9] | [1-9][0-9] | [1-9][0-9][0-9]) ;;
  *) echo "try-ardour: --dpi takes a whole number of dots per inch" >&2; exit 2 ;;
esac
case "$ui_scale" in
  "" | [1-9][0-9] | [1-9][0-9][0-9]) ;;
  *) echo "try-ardour: --ui-scale takes a whole number of per cent" >&2; exit 2 ;;
esac
[ -x /usr/lib/ardour7/luasession ] || { echo "try-ardour: Ardour 7 is not installed" >&2; exit 1; }
[ -n "$work" ] || work="$(mktemp -d "${TMPDIR:-/tmp}/try-ardour.XXXXXX")"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
host="$root/build/linux/bin/quorvex-host"
export HOME="$work/home"
# Ardour's own list of VST 2 folders has no per-user one: it is named.
if [ "$format" = vst2 ]; then export LXVST_PATH="$HOME/.vst"; fi
rm -rf "$HOME" "$work/session" "$work/out"
mkdir -p "$HOME" "$work/out"
echo "== a fresh user ($HOME) installs the bundles"
"$root/tools/install.sh" linux | grep -F "/$folder/"

echo "== Ardour's $kind scanner"
# Ardour takes a cached scan only when it is newer than every file of the
# bundle, to the second; a copy made this second would be seen as changed
# since and left out of a session that does not scan again.
stamp=$(($(date +%s) - 60))
find "$HOME/$folder" -exec touch -h -d "@$stamp" {} +
for bundle in "$HOME/$folder"/quorvex*"$suffix"; do
  scan="$work/out/scan-$(basename "$bundle" "$suffix").txt"
  if LD_LIBRARY_PATH=/usr/lib/ardour7 "/usr/lib/ardour7/$scanner" -f "$bundle" > "$scan" 2>&1; then
    echo "$(basename "$bundle"): $(grep -o 'Found Plugin: .*' "$scan" | head -n 1)"
  else
    echo "$(basename "$bundle"): the scanner failed, see $scan" >&2
    exit 1
  fi
done

# Products, the program loaded (empty: none), the file stem, and a
# parameter set afterwards by index to a normalized value (empty: none).
renders=(
  "Quorvex|[DRUM]  Heavy Comp|quorvex-drum-heavy-comp|"
  "Quorvex Phaser|BiFocal|phaser-bifocal|"
  "Quorvex Chorus|Double Track|chorus-double-track|"
  "Quorvex Drive||drive-at-0.6|1=0.6"
)
frames=96000
rate=48000
{
  echo 'ARDOUR.config ():set_hide_dummy_backend (false)'
  echo "local renders = {"
  for r in "${renders[@]}"; do
    IFS='|' read -r name program file setting <<< "$r"
    index=nil value=nil
    [ -n "$setting" ] && index=${setting%%=*} value=${setting#*=}
    echo "  { \"$name\", \"$program\", \"$file\", $index, $value },"
  done
  echo "}"
  cat <<LUA
local frames = $frames
local s = create_session ("$work/session", "try", $rate)
assert (s, "no session")
print ("backend:", AudioEngine:current_backend_name ())
local track = Session:new_audio_track (2, 2, nil, 1, "stereo", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
-- The input: noise from Ardour's own generator, bounced into a region.
local noise = ARDOUR.LuaAPI.new_luaproc (Session, "ACE Noise")
track:add_processor_by_index (noise, 0, nil, true)
local dry = track:bounce_range (0, frames, ARDOUR.InterThreadInfo (), noise, true, "dry")
track:remove_processor (noise, nil, true)
print ("dry:", dry:source (0):to_filesource ():path (), dry:source (1):to_filesource ():path ())
-- Played back as it is: no fades at its ends.
dry:to_audioregion ():set_fade_in_active (false)
dry:to_audioregion ():set_fade_out_active (false)
track:playlist ():add_region (dry, Temporal.timepos_t (0), 1, false, 0, 0, false)
-- The scanned plug-ins, by name.
local ids = {}
for info in ARDOUR.LuaAPI.list_plugins ():iter () do
  -- Ardour's VST 2 names carry a note of its own ("Quorvex (no SSE2)").
  if info.type == ARDOUR.PluginType.$kind then ids[(info.name:gsub (" %(no SSE2%)$", ""))] = info.unique_id end
end
for _, r in ipairs (renders) do
  local p = ids[r[1]] and ARDOUR.LuaAPI.new_plugin (Session, ids[r[1]], ARDOUR.PluginType.$kind, "")
  if not p or p:isnil () then
    print ("FAIL", r[1], "not found")
  else
    local plugin = p:to_insert ():plugin (0)
    local ok = true
    if r[2] ~= "" then
      local preset = plugin:preset_by_label (r[2])
      ok = preset and preset.valid and plugin:load_preset (preset)
      print ("program:", r[1], r[2], preset and preset.uri or "none", ok)
    end
    if r[4] then print ("set:", r[1], r[4], r[5], ARDOUR.LuaAPI.set_processor_param (p, r[4], r[5])) end
    track:add_processor_by_index (p, 0, nil, true)
    local wet = track:bounce_range (0, frames, ARDOUR.InterThreadInfo (), track:main_outs (), false, r[3])
    print ("wet:", r[3], wet:source (0):to_filesource ():path (), wet:source (1):to_filesource ():path ())
    track:remove_processor (p, nil, true)
  end
end
-- The session keeps the first plug-in on the track, for the editor.
local first = ARDOUR.LuaAPI.new_plugin (Session, ids[renders[1][1]], ARDOUR.PluginType.$kind, "")
if not first:isnil () then
  track:add_processor_by_index (first, 0, nil, true)
  print ("window:", "P-" .. track:to_stateful ():id ():to_s () .. "-" .. first:to_stateful ():id ():to_s ())
end
Session:save_state ("", false, false, false, false, false)
close_session ()
LUA
} > "$work/render.lua"

echo "== a headless session renders a program of each (Ardour's Lua session tool, dummy backend)"
timeout 600 /usr/bin/ardour7-lua "$work/render.lua" > "$work/out/render.txt" 2>&1 || true
grep -E '^(backend|program|set|FAIL)' "$work/out/render.txt" || true
grep -q '^wet:' "$work/out/render.txt" || { echo "try-ardour: no render, see $work/out/render.txt" >&2; exit 1; }

# Ardour writes one mono float file a channel; joined into one stereo file.
join() { # left right out
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
def read(path):
    d = open(path, "rb").read(); pos = 12; fmt = data = None
    while pos + 8 <= len(d):
        cid, size = d[pos:pos + 4], struct.unpack_from("<I", d, pos + 4)[0]
        if cid == b"fmt ": fmt = struct.unpack_from("<HHIIHH", d, pos + 8)
        if cid == b"data": data = d[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    assert fmt and fmt[0] == 3 and fmt[1] == 1 and fmt[5] == 32, path + ": not mono float"
    return fmt[2], struct.unpack("<%df" % (len(data) // 4), data)
rate, l = read(sys.argv[1]); _, r = read(sys.argv[2])
n = min(len(l), len(r)); body = struct.pack("<%df" % (2 * n), *[x for i in range(n) for x in (l[i], r[i])])
with open(sys.argv[3], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32))
    f.write(b"data" + struct.pack("<I", len(body)) + body)
PY
}
read -r _ dl dr < <(grep '^dry:' "$work/out/render.txt" | tr '\t' ' ')
join "$dl" "$dr" "$work/out/dry.wav"
echo "== Ardour's renders against quorvex-host's of the same input (largest sample difference)"
for r in "${renders[@]}"; do
  IFS='|' read -r name program file setting <<< "$r"
  line=$(grep "^wet:.$file" "$work/out/render.txt" | tr '\t' ' ') || { echo "$file: not rendered"; continue; }
  read -r _ _ wl wr <<< "$line"
  join "$wl" "$wr" "$work/out/$file-ardour.wav"
  bundle="$HOME/$folder/$(echo "$name" | tr 'A-Z ' 'a-z_')$suffix"
  args=()
  [ -n "$program" ] && args=(--program "$program")
  [ -n "$setting" ] && args+=(--set "${setting%%=*}=n:${setting#*=}")
  "$host" render "$bundle" "$work/out/dry.wav" "$work/out/$file-host.wav" "${args[@]}" > /dev/null
  # The same input and program through both hosts: the same samples; and
  # not the input itself (the plug-in did run).
  echo "$file: Ardour against quorvex-host: $(python3 "$root/tools/compare-renders.py" \
    "$work/out/$file-ardour.wav" "$work/out/$file-host.wav" 0 || true); against the input:" \
    "$(python3 "$root/tools/compare-renders.py" "$work/out/$file-ardour.wav" "$work/out/dry.wav" 1 || true)"
done

if [ "$editor" = 1 ]; then
  echo "== Ardour opens the session under Xvfb and shows the editor of the first plug-in"
  window=$(grep '^window:' "$work/out/render.txt" | awk '{print $2}')
  [ -n "$window" ] || { echo "try-ardour: the session has no plug-in" >&2; exit 1; }
  # The plug-in's window is one the session had open when it was saved.
  python3 - "$work/session/try.ardour" "$window" <<'PY'
import sys
path, name = sys.argv[1], sys.argv[2]
s = open(path).read()
ui = ('<Extra><UI><Window name="%s" visible="1" x-off="0" y-off="0" x-size="-1" y-size="-1"'
      ' custom-ui="1"/></UI></Extra>\n' % name)
s = s.replace("</Session>", ui + "</Session>", 1)
open(path, "w").write(s)
PY
  # Past the first-run questions, on the dummy backend, started at once.
  . "$root/tools/ardour-user.sh"
  ardour_user "None (Dummy)" "Normal Speed" Silence 0 "1 in, 1 out, Silence" hide-dummy-backend=0
  [ -n "$ui_scale" ] && ardour_ui_scale "$ui_scale"
  # Large enough for the multi-effect's editor at 3x; kept as it is when
  # the last client leaves, so that the desktop's Xft.dpi stays.
  Xvfb -displayfd 4 -screen 0 2560x1600x24 -nolisten tcp -noreset 4> "$work/out/display" \
    > /dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$work/out/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/out/display")"
  if [ -n "$dpi" ]; then
    echo "Xft.dpi: $dpi" | xrdb -merge
    echo "the desktop: $(xrdb -query | grep Xft.dpi | tr '\t' ' ')"
  fi
  ardour -n "$work/session/try.ardour" > "$work/out/ardour.txt" 2>&1 &
  ardour=$!
  found=""
  for _ in $(seq 120); do
    found=$(xdotool search --onlyvisible --name ": Quorvex.*\\[$title\\]" 2>/dev/null | head -n 1 || true)
    [ -n "$found" ] && break
    kill -0 "$ardour" 2>/dev/null || break
    sleep 1
  done
  if [ -n "$found" ]; then
    sleep 3
    import -window "$found" "$work/out/editor.png"
    import -window root "$work/out/ardour.png"
    colours=$(convert "$work/out/editor.png" -format %k info:)
    echo "the editor window '$(xdotool getwindowname "$found")' shows $colours colours" \
      "($work/out/editor.png; the whole screen in ardour.png)"
    # Ardour's window and, inside it, the plug-in's own: the window of the
    # multi-effect's shape (790 x 350 editor units).
    read -r ww wh < <(xwininfo -id "$found" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
    size=$(editor_geometry 790 350)
    if [ -n "$size" ]; then
      read -r ew eh ex ey <<< "$size"
      echo "the editor: $ew x $eh device pixels at ($ex, $ey), scale" \
        "$(awk -v w="$ew" 'BEGIN {printf "%.2f", w / 790}'); Ardour's window: $ww x $wh"
      import -window root -crop "${ew}x${eh}+${ex}+${ey}" +repage "$work/out/editor-only.png"
      # As a user: the DRIVE knob dragged up, then a right-click on the
      # panel's background opens the editor's scale menu and 150 % (200 %
      # where it is at 150 % already) is chosen. Points in editor units.
      at() { awk -v u="$1" -v o="$2" -v w="$ew" 'BEGIN {printf "%d", o + u * w / 790}'; }
      knob="$work/out/knob"
      import -window root -crop "$(at 60 0)x$(at 60 0)+$(at 124 "$ex")+$(at 138 "$ey")" +repage "$knob-before.png"
      xdotool mousemove "$(at 154 "$ex")" "$(at 168 "$ey")" mousedown 1 sleep 0.2 \
        mousemove "$(at 154 "$ex")" "$(at 150 "$ey")" sleep 0.2 \
        mousemove "$(at 154 "$ex")" "$(at 130 "$ey")" sleep 0.2 mouseup 1
      sleep 1
      import -window root -crop "$(at 60 0)x$(at 60 0)+$(at 124 "$ex")+$(at 138 "$ey")" +repage "$knob-after.png"
      echo "a drag on the DRIVE knob changed $(compare -metric AE "$knob-before.png" "$knob-after.png" null: 2>&1 || true)" \
        "of its $(( $(at 60 0) * $(at 60 0) )) pixels ($knob-before.png, $knob-after.png)"
      item=2 want=150
      [ "$ew" = 1185 ] && item=3 want=200
      xdotool mousemove "$(at 240 "$ex")" "$(at 170 "$ey")" click 3
      sleep 1
      import -window root -crop "$(at 100 0)x$(at 110 0)+$(at 220 "$ex")+$(at 160 "$ey")" +repage "$work/out/menu.png"
      xdotool mousemove "$(at 260 "$ex")" "$(at $((179 + 13 * item)) "$ey")" click 1
      sleep 3
      read -r ww wh < <(xwininfo -id "$found" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
      read -r ew eh ex ey <<< "$(editor_geometry 790 350)"
      echo "the scale menu ($work/out/menu.png), $want % chosen: the editor is $ew x $eh device pixels," \
        "Ardour's window $ww x $wh"
      import -window "$found" "$work/out/editor-$want.png"
    else
      echo "no window of the editor's shape inside Ardour's"
    fi
  else
    echo "no editor window appeared (Ardour's output in $work/out/ardour.txt)" >&2
  fi
  # Quit as a user does; Ardour removes the view on the way.
  main=$(xdotool search --onlyvisible --name ' - Ardour' 2>/dev/null | head -n 1 || true)
  if [ -n "$main" ]; then
    xdotool windowfocus --sync "$main" key ctrl+s sleep 1 key ctrl+q || true
  fi
  for _ in $(seq 30); do kill -0 "$ardour" 2>/dev/null || break; sleep 1; done
  if kill -0 "$ardour" 2>/dev/null; then
    echo "Ardour did not quit within 30 s; stopped" >&2
    kill "$ardour"
  else
    wait "$ardour" && echo "Ardour quit cleanly" || echo "Ardour quit with status $?" >&2
  fi
  kill "$xvfb" 2>/dev/null || true
  [ -n "$found" ] || exit 1
fi
echo "results in $work/out"

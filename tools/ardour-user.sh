# Sourced by the scripts that try our plug-ins in Ardour 7. ardour_user
# makes $HOME a user past Ardour's first-run questions whose engine starts
# at once.
#   ardour_user BACKEND DRIVER DEVICE PERIODS MIDI [OPTION=VALUE ...]
# BACKEND etc. are the engine state Ardour remembers ("JACK" "" "" 2 "", or
# "None (Dummy)" "Normal Speed" "Silence" 0 "1 in, 1 out, Silence"); each
# OPTION=VALUE is one more configuration option.
ardour_user() {
  local backend=$1 driver=$2 device=$3 periods=$4 midi=$5
  shift 5
  mkdir -p "$HOME/.config/ardour7"
  touch "$HOME/.config/ardour7/.a7"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<Ardour>'
    echo '  <Config>'
    local option
    for option in "$@"; do
      echo "    <Option name=\"${option%%=*}\" value=\"${option#*=}\"/>"
    done
    echo '    <Option name="try-autostart-engine" value="1"/>'
    echo '  </Config>'
    echo '  <Extra>'
    echo '    <AudioMIDISetup>'
    echo '      <EngineStates>'
    echo "        <State backend=\"$backend\" driver=\"$driver\" device=\"$device\" input-device=\"\" output-device=\"\" sample-rate=\"48000\" buffer-size=\"1024\" n-periods=\"$periods\" input-latency=\"0\" output-latency=\"0\" lm-input=\"\" lm-output=\"\" active=\"1\" use-buffered-io=\"0\" midi-option=\"$midi\" lru=\"1\">"
    echo '          <MIDIDevices/>'
    echo '        </State>'
    echo '      </EngineStates>'
    echo '    </AudioMIDISetup>'
    echo '  </Extra>'
    echo '</Ardour>'
  } > "$HOME/.config/ardour7/config"
}

# Ardour's own "GUI and font scaling" preference, in per cent (100: 1x). It
# scales Ardour's windows and is the scale Ardour gives a plug-in editor in
# the formats that have a call for it (VST 3, LV2).
#   ardour_ui_scale PERCENT
ardour_ui_scale() {
  cat > "$HOME/.config/ardour7/ui_config" <<UI
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <UI>
    <Option name="font-scale" value="$(($1 * 1024))"/>
  </UI>
</Ardour>
UI
}

# The geometry of the editor's window on the display (or in WINDOW) for an
# editor of UNITS_W x UNITS_H editor units, as "WIDTH HEIGHT X Y" in device
# pixels on the screen; empty when there is none. A host's window holds the
# editor's own as a child: the largest window of the editor's shape, else
# the innermost window (one the host stretched wider than the editor, as
# Ardour's LV2 windows do, whose editor is drawn at its left), taken at its
# height.
#   editor_geometry UNITS_W UNITS_H [WINDOW]
editor_geometry() {
  local where=(-root)
  [ -n "${3:-}" ] && where=(-id "$3")
  xwininfo "${where[@]}" -tree | python3 -c '
import re, sys
ratio = int(sys.argv[1]) / int(sys.argv[2])
best = inner = None
for line in sys.stdin:
    m = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", line)
    if not m:
        continue
    w, h, x, y = map(int, m.groups())
    depth = len(line) - len(line.lstrip())
    if h and abs(w / h - ratio) < 0.01 and (best is None or w * h > best[0] * best[1]):
        best = (w, h, x, y)
    if h > 1 and (inner is None or depth > inner[0]):
        inner = (depth, round(h * ratio), h, x, y)
if not best and inner and not sys.argv[3:]:
    inner = None
if not best and inner:
    best = inner[1:]
print("%d %d %d %d" % best if best else "")' "$1" "$2" ${3:+inner}
}

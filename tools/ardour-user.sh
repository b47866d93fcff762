# Sourced by the scripts that try our plug-ins in Ardour 7: makes $HOME a
# user past Ardour's first-run questions whose engine starts at once.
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

#!/bin/sh
# A Windows desktop at 192 DPI (LogPixels): the editors open at 2x when the
# host says nothing, in every format; then the test programs given, on the
# same desktop. Runs in a wine prefix of its own.
#   desktop-dpi.sh <wine wrapper> <quorvex-host.exe> <plug-ins folder> [test.exe...]
wrapper=$1
host=$2
plugins=$3
shift 3
work=$(mktemp -d) || exit 1
export QUORVEX_WINEPREFIX="$work/prefix"
export XDG_CONFIG_HOME="$work/settings"
status=0
"$wrapper" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f \
  >/dev/null 2>&1 || status=1
# The server reads the desktop's DPI when it starts.
"$wrapper" --stop
for plugin in quorvex_phaser.dll quorvex_phaser.clap quorvex_phaser.vst3; do
  out=$("$wrapper" "$host" snapshot "$plugins/$plugin" "$work/$plugin.png" 2>&1)
  case "$out" in
    *"wrote 548 x 700 pixels"*) echo "$plugin: $out" ;;
    *) echo "$plugin at 192 DPI: expected 548 x 700, got: $out" >&2; status=1 ;;
  esac
done
for program in "$@"; do
  "$wrapper" "$program" || { echo "$program failed at 192 DPI" >&2; status=1; }
done
"$wrapper" --stop
rm -rf "$work"
exit $status

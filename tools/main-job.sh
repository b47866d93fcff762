#!/usr/bin/env bash
# The main job: builds the plug-ins for all three targets, renders a demo
# signal through factory programs of every product with the command-line
# host, writes pictures of every editor and puts every plug-in through the
# host's validation battery; then the same through the CLAP versions, the LV2
# bundles and the VST 3 bundles, each render and picture set against its VST 2
# twin; then renders and pictures again through the Windows build under wine64
# (VST 2, CLAP and VST 3), set against the native ones. Results go to out/. Last, the manual and everything a user
# downloads (Debian package, Windows installers, archives) into dist/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

tools/setup.sh
# What a user gets, not the test programs.
tools/build-all.sh --shipped linux win64 win32

host=build/linux/bin/quorvex-host
plugins=build/linux/plugins
out=out

# A picture that must equal another byte for byte: said, or the job fails.
same_picture() { # picture, the one it must equal, what that one is
  if cmp -s "$2" "$1"; then
    echo "wrote $1 (the same as $3)"
  else
    echo "wrote $1, which differs from $3" >&2
    exit 1
  fi
}
mkdir -p "$out/audio" "$out/pictures" "$out/info"

echo "== plug-in descriptions"
for lib in "$plugins"/quorvex*.so; do
  name=$(basename "$lib" .so)
  "$host" info "$lib" > "$out/info/$name.txt"
  head -n 6 "$out/info/$name.txt"
  "$host" info "$plugins/$name.clap" > "$out/info/$name.clap.txt"
  head -n 4 "$out/info/$name.clap.txt"
done

echo "== demo renders"
python3 tools/make-demo-signal.py "$out/audio/demo-dry.wav"
render() { # plugin program output
  "$host" render "$plugins/$1.so" "$out/audio/demo-dry.wav" "$out/audio/$3.wav" --program "$2"
  echo "rendered $out/audio/$3.wav ($1, \"$2\")"
}
while IFS='|' read -r plugin program file; do
  [ -n "$plugin" ] && render "$plugin" "$program" "$file"
done < tools/demo-renders.txt

echo "== the same renders through the CLAP versions"
mkdir -p "$out/audio/clap"
while IFS='|' read -r plugin program file; do
  [ -n "$plugin" ] || continue
  "$host" render "$plugins/$plugin.clap" "$out/audio/demo-dry.wav" "$out/audio/clap/$file.wav" \
    --program "$program" > /dev/null
  echo "$file: CLAP against VST 2: $(python3 tools/compare-renders.py \
    "$out/audio/$file.wav" "$out/audio/clap/$file.wav" 0)"
done < tools/demo-renders.txt

echo "== editor pictures"
# The pictures show the editors as made, not at a scale some user once chose
# for them: the per-user settings are an empty folder of the job's own.
export XDG_CONFIG_HOME="$out/.settings"
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$XDG_CONFIG_HOME"
if [ -z "${DISPLAY:-}" ]; then
  # Room for the editors at 2x.
  Xvfb :89 -screen 0 2560x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=:89
  sleep 1
fi
while IFS='|' read -r plugin args file; do
  [ -n "$plugin" ] || continue
  # shellcheck disable=SC2086
  eval "\"\$host\" snapshot \"\$plugins/\$plugin.so\" \"\$out/pictures/\$file.png\" $args"
  echo "wrote $out/pictures/$file.png"
done < tools/demo-pictures.txt
mkdir -p "$out/pictures/clap"
while IFS='|' read -r plugin args file; do
  [ -n "$plugin" ] || continue
  # shellcheck disable=SC2086
  eval "\"\$host\" snapshot \"\$plugins/\$plugin.clap\" \"\$out/pictures/clap/\$file.png\" $args" > /dev/null
  same_picture "$out/pictures/clap/$file.png" "$out/pictures/$file.png" "the VST 2 picture"
done < tools/demo-pictures.txt
# Each editor at 2x beside its 1x picture, the scale told through CLAP's
# set_scale.
while IFS='|' read -r plugin args file; do
  [ -n "$plugin" ] || continue
  # shellcheck disable=SC2086
  eval "\"\$host\" snapshot \"\$plugins/\$plugin.clap\" \"\$out/pictures/\$file@2x.png\" --scale 2 $args" \
    > /dev/null
  echo "wrote $out/pictures/$file@2x.png"
done < tools/demo-pictures.txt
echo "== host behaviours (validate)"
mkdir -p "$out/validate"
for lib in "$plugins"/quorvex*.so "$plugins"/quorvex*.clap; do
  name=$(basename "$lib")
  if "$host" validate "$lib" > "$out/validate/$name.txt" 2>&1; then
    echo "$name: $(tail -n 1 "$out/validate/$name.txt")"
  else
    echo "$name: validate failed, see $out/validate/$name.txt" >&2
    exit 1
  fi
done
echo "== the LV2 bundles: descriptions, the same renders (against the VST 2 ones), pictures, validation"
mkdir -p "$out/info/lv2" "$out/audio/lv2" "$out/pictures/lv2" "$out/validate/lv2"
for bundle in "$plugins"/quorvex*.lv2; do
  name=$(basename "$bundle" .lv2)
  "$host" info "$bundle" > "$out/info/lv2/$name.txt"
done
while IFS='|' read -r plugin program file; do
  [ -n "$plugin" ] || continue
  # A product without factory programs has no presets: its defaults.
  args=(--program "$program")
  grep -q '^presets: *0$' "$out/info/lv2/$plugin.txt" && args=()
  "$host" render "$plugins/$plugin.lv2" "$out/audio/demo-dry.wav" "$out/audio/lv2/$file.wav" \
    "${args[@]}" > /dev/null
  echo "$file: LV2 against VST 2: $(python3 tools/compare-renders.py \
    "$out/audio/$file.wav" "$out/audio/lv2/$file.wav" 0)"
done < tools/demo-renders.txt
while IFS='|' read -r plugin args file; do
  [ -n "$plugin" ] || continue
  # shellcheck disable=SC2086
  eval "\"\$host\" snapshot \"\$plugins/\$plugin.lv2\" \"\$out/pictures/lv2/\$file.png\" $args" > /dev/null
  same_picture "$out/pictures/lv2/$file.png" "$out/pictures/$file.png" "the VST 2 picture"
done < tools/demo-pictures.txt
for bundle in "$plugins"/quorvex*.lv2; do
  name=$(basename "$bundle" .lv2)
  if "$host" validate "$bundle" > "$out/validate/lv2/$name.txt" 2>&1; then
    echo "$name.lv2: $(tail -n 1 "$out/validate/lv2/$name.txt")"
  else
    echo "$name.lv2: validate failed, see $out/validate/lv2/$name.txt" >&2
    exit 1
  fi
done
echo "== the VST 3 bundles: the same renders and pictures, and their validation"
mkdir -p "$out/audio/vst3" "$out/pictures/vst3" "$out/validate/vst3"
while IFS='|' read -r plugin program file; do
  [ -n "$plugin" ] || continue
  "$host" render "$plugins/$plugin.vst3" "$out/audio/demo-dry.wav" "$out/audio/vst3/$file.wav" \
    --program "$program" > /dev/null
  echo "$file: VST 3 against VST 2: $(python3 tools/compare-renders.py \
    "$out/audio/$file.wav" "$out/audio/vst3/$file.wav" 0)"
done < tools/demo-renders.txt
while IFS='|' read -r plugin args file; do
  [ -n "$plugin" ] || continue
  # shellcheck disable=SC2086
  eval "\"\$host\" snapshot \"\$plugins/\$plugin.vst3\" \"\$out/pictures/vst3/\$file.png\" $args" > /dev/null
  # No format's snapshot runs audio: every light shows the program's state
  # before any sample.
  same_picture "$out/pictures/vst3/$file.png" "$out/pictures/$file.png" "the VST 2 picture"
done < tools/demo-pictures.txt
for bundle in "$plugins"/quorvex*.vst3; do
  name=$(basename "$bundle" .vst3)
  if "$host" validate "$bundle" > "$out/validate/vst3/$name.txt" 2>&1; then
    echo "$name.vst3: $(tail -n 1 "$out/validate/vst3/$name.txt")"
  else
    echo "$name.vst3: validate failed, see $out/validate/vst3/$name.txt" >&2
    exit 1
  fi
done
echo "== the Windows build under wine64: the same renders, pictures and validation"
winhost="tools/wine-run.sh build/win64/bin/quorvex-host.exe"
winplugins=build/win64/plugins
mkdir -p "$out/audio/win64" "$out/pictures/win64"
while IFS='|' read -r plugin program file; do
  [ -n "$plugin" ] || continue
  $winhost render "$winplugins/$plugin.dll" "$out/audio/demo-dry.wav" \
    "$out/audio/win64/$file.wav" --program "$program" > /dev/null
  echo "$file: Windows against native: $(python3 tools/compare-renders.py \
    "$out/audio/$file.wav" "$out/audio/win64/$file.wav" 1e-5)"
  $winhost render "$winplugins/$plugin.clap" "$out/audio/demo-dry.wav" \
    "$out/audio/win64/$file.clap.wav" --program "$program" > /dev/null
  echo "$file: Windows CLAP against Windows VST 2: $(python3 tools/compare-renders.py \
    "$out/audio/win64/$file.wav" "$out/audio/win64/$file.clap.wav" 0)"
  $winhost render "$winplugins/$plugin.vst3" "$out/audio/demo-dry.wav" \
    "$out/audio/win64/$file.vst3.wav" --program "$program" > /dev/null
  echo "$file: Windows VST 3 against Windows VST 2: $(python3 tools/compare-renders.py \
    "$out/audio/win64/$file.wav" "$out/audio/win64/$file.vst3.wav" 0)"
done < tools/demo-renders.txt
# Every Windows editor picture, in each format, byte for byte the native one.
while IFS='|' read -r plugin args file; do
  [ -n "$plugin" ] || continue
  for form in dll clap vst3; do
    shot="$out/pictures/win64/$file.png"
    [ "$form" = dll ] || shot="$out/pictures/win64/$file.$form.png"
    # shellcheck disable=SC2086
    eval "$winhost snapshot \"\$winplugins/\$plugin.\$form\" \"\$shot\" $args" > /dev/null
    same_picture "$shot" "$out/pictures/$file.png" "the native picture"
  done
done < tools/demo-pictures.txt

mkdir -p "$out/validate/win64"
for lib in "$winplugins"/quorvex*.dll "$winplugins"/quorvex*.clap "$winplugins"/quorvex*.vst3; do
  name=$(basename "$lib")
  if $winhost validate "$lib" > "$out/validate/win64/$name.txt" 2>&1; then
    echo "$name: $(tail -n 1 "$out/validate/win64/$name.txt" | tr -d '\r')"
  else
    echo "$name: validate failed, see $out/validate/win64/$name.txt" >&2
    exit 1
  fi
done
tools/wine-run.sh --stop

echo "== the manual and the packages"
tools/build-manual.sh
tools/package.sh
ls -l dist

echo "done: audio in $out/audio, pictures in $out/pictures (CLAP ones in clap/, Windows ones" \
  "in win64/), descriptions in $out/info, validation reports in $out/validate (Windows ones in win64/);" \
  "the manual in build/manual/html, the packages, installers and archives in dist/"

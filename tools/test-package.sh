#!/usr/bin/env bash
# Checks what tools/package.sh put in dist/ as a user would meet it:
#  - every package, archive and installer is there;
#  - the .deb holds exactly the expected files, owned by root, with its
#    dependencies filled in; every library and program in it is stripped,
#    links to its debug file, and still loads in our host from where the
#    package puts it (each plug-in through `quorvex-host info`);
#  - the Linux files made again from the same build are the same, byte for byte;
#  - the Windows libraries in the archives are stripped;
#  - under wine (skipped with --no-wine): the 64-bit installer runs silently
#    into a fresh prefix, each installed plug-in loads from its installed path
#    in quorvex-host.exe, the installer runs again over itself, and after a
#    plug-in is deleted by hand the silent uninstall leaves the folders and
#    the registry as they were before the installation.
# Prints "N passed, N failed" and exits non-zero on a failure.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
wine_too=1
[ "${1:-}" = "--no-wine" ] && wine_too=0
version="$(cmake -P cmake/PrintVersion.cmake)"
products=(quorvex quorvex_chorus quorvex_drive quorvex_phaser)
passed=0
failed=0
check() { # description command...
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}
work="$(mktemp -d "${TMPDIR:-/tmp}/quorvex-package-test.XXXXXX")"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

deb="dist/quorvex-plugins_${version}_amd64.deb"
for f in "$deb" "dist/quorvex-plugins-dbgsym_${version}_amd64.deb" \
  "dist/quorvex-$version-linux-x86_64.tar.gz" "dist/quorvex-$version-linux-x86_64-debug.tar.gz" \
  "dist/quorvex-$version-win64-setup.exe" "dist/quorvex-$version-win32-setup.exe" \
  "dist/quorvex-$version-win64.zip" "dist/quorvex-$version-win32.zip" \
  "dist/quorvex-$version-win64-debug.zip" "dist/quorvex-$version-win32-debug.zip"; do
  check "$f is there" test -s "$f"
done
[ -s "$deb" ] || { echo "$passed passed, $failed failed"; exit 1; }

# The package's file list: every expected file, nothing outside our folders.
dpkg-deb -c "$deb" > "$work/contents"
awk '{ print $6 }' "$work/contents" | sed 's|^\./|/|; s|/$||' | sort > "$work/files"
{
  echo /usr/bin/quorvex-host
  echo /usr/share/man/man1/quorvex-host.1.gz
  echo /usr/share/doc/quorvex-plugins/copyright
  echo /usr/share/doc/quorvex-plugins/changelog.gz
  for page in index installing quorvex quorvex_phaser quorvex_chorus quorvex_drive; do
    echo "/usr/share/doc/quorvex-plugins/manual/$page.html"
  done
  for p in "${products[@]}"; do
    echo "/usr/lib/vst/$p.so"
    echo "/usr/lib/clap/$p.clap"
    echo "/usr/lib/vst3/$p.vst3/Contents/x86_64-linux/$p.so"
    echo "/usr/lib/vst3/$p.vst3/Contents/Resources/moduleinfo.json"
    echo "/usr/lib/lv2/$p.lv2/manifest.ttl"
    echo "/usr/lib/lv2/$p.lv2/$p.ttl"
    echo "/usr/lib/lv2/$p.lv2/$p.so"
    echo "/usr/share/doc/quorvex-plugins/manual/images/$p.png"
  done
} | sort > "$work/expected"
missing="$(comm -23 "$work/expected" "$work/files")"
check "the package holds every expected file (missing: $missing)" test -z "$missing"
stray="$(grep -vE '^/usr(/bin(/quorvex-host)?|/lib(/(vst|clap|vst3|lv2)(/quorvex[^/]*(/.*)?)?)?|/share(/doc(/quorvex-plugins(/.*)?)?|/man(/man1(/quorvex-host\.1\.gz)?)?)?)?$' \
  "$work/files")"
check "the package holds nothing outside its folders (stray: $stray)" test -z "$stray"
check "every file in the package belongs to root" \
  test -z "$(awk '$2 != "root/root"' "$work/contents")"
check "the package's version is the project's" \
  test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "the package depends on the libraries it links (found by dpkg-shlibdeps)" \
  grep -q 'libpng16' <(dpkg-deb -f "$deb" Depends)

# Stripped, linked to the debug file, and still loading from where it is installed.
dpkg-deb -x "$deb" "$work/root"
stripped_elf() {
  local sections
  sections="$(readelf -S -W "$1")" || return 1
  ! grep -qE ' \.(symtab|debug_[a-z]+) ' <<< "$sections" && grep -q ' .gnu_debuglink ' <<< "$sections"
}
while IFS= read -r lib; do
  check "${lib#"$work/root"} is stripped and links its debug file" stripped_elf "$lib"
done < <(find "$work/root/usr" -type f \( -name '*.so' -o -name '*.clap' -o -path '*/bin/*' \) | sort)
host="$work/root/usr/bin/quorvex-host"
loads() { "$host" info "$1" > "$work/info.txt" 2>&1 && grep -q '^parameters' "$work/info.txt"; }
export LV2_PATH="$work/root/usr/lib/lv2:/usr/lib/lv2"
for p in "${products[@]}"; do
  for f in "vst/$p.so" "clap/$p.clap" "vst3/$p.vst3" "lv2/$p.lv2"; do
    check "the packaged $f loads in the packaged host" loads "$work/root/usr/lib/$f"
  done
done
# The debug package finds each stripped file's information by build id.
dpkg-deb -x "dist/quorvex-plugins-dbgsym_${version}_amd64.deb" "$work/dbg"
id="$(readelf -n "$work/root/usr/lib/vst/quorvex.so" | sed -n 's/.*Build ID: *//p')"
check "the debug package has quorvex.so's information under its build id" \
  test -s "$work/dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"

# Reproducible: the Linux files made again, with the time the package carries,
# come out byte for byte the same (the Windows ones are made the same way).
stamp="$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time \
  | awk '$6 == "./usr/bin/quorvex-host" { print $4 " " $5 }')"
SOURCE_DATE_EPOCH="$(TZ=UTC date -d "$stamp" +%s)" QUORVEX_DIST="$work/again" \
  tools/package.sh linux > /dev/null
for f in "quorvex-plugins_${version}_amd64.deb" "quorvex-plugins-dbgsym_${version}_amd64.deb" \
  "quorvex-$version-linux-x86_64.tar.gz" "quorvex-$version-linux-x86_64-debug.tar.gz"; do
  check "$f made again is the same (else dist/ is older than the build)" cmp -s "dist/$f" "$work/again/$f"
done

# The Windows libraries in the portable archives are stripped too.
stripped_pe() {
  local sections
  sections="$("$1-objdump" -h "$2")" || return 1
  ! grep -qE ' \.debug_' <<< "$sections" && grep -q ' \.gnu_debuglink ' <<< "$sections"
}
for t in win64:x86_64-w64-mingw32 win32:i686-w64-mingw32; do
  target="${t%%:*}"
  mkdir -p "$work/$target"
  unzip -q "dist/quorvex-$version-$target.zip" -d "$work/$target" || true
  for p in "${products[@]}"; do
    d="$work/$target/quorvex-$version-$target"
    for f in "VST2/$p.dll" "CLAP/$p.clap"; do
      check "$target $f is in the archive and stripped" stripped_pe "${t#*:}" "$d/$f"
    done
  done
done

if [ "$wine_too" = 1 ]; then
  export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  wineserver=$(command -v wineserver || command -v wineserver64 || echo /usr/lib/wine/wineserver64)
  if [ -z "${DISPLAY:-}" ]; then
    Xvfb :87 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'cleanup; kill $xvfb_pid 2>/dev/null' EXIT
    export DISPLAY=:87
    sleep 1
  fi
  "$wine" wineboot -i > /dev/null 2>&1
  "$wineserver" -w
  drive="$WINEPREFIX/drive_c"
  listing() { # the folders an installation may touch, and its registry key
    (cd "$drive" && find "Program Files" "Program Files (x86)" 2>/dev/null | sort)
    "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvex' 2>/dev/null \
      | tr -d '\r'
  }
  listing > "$work/before"
  # Wine shows the root folder as drive Z:.
  setup="Z:$(echo "$root/dist/quorvex-$version-win64-setup.exe" | tr / '\\')"
  "$wine" "$setup" /S '/D=C:\Studio\VST2' > /dev/null 2>&1
  "$wineserver" -w
  common="$drive/Program Files/Common Files"
  winhost="$root/build/win64/bin/quorvex-host.exe"
  for p in "${products[@]}"; do
    for f in "CLAP\\$p.clap" "VST3\\$p.vst3"; do
      check "installed $f loads in quorvex-host.exe" \
        "$wine" "$winhost" info "C:\\Program Files\\Common Files\\$f" > /dev/null 2>&1
    done
    check "installed VST2 $p.dll (in the folder given with /D=) loads in quorvex-host.exe" \
      "$wine" "$winhost" info "C:\\Studio\\VST2\\$p.dll" > /dev/null 2>&1
  done
  check "the installer put the VST 3 bundles together" \
    test -f "$common/VST3/quorvex.vst3/Contents/x86_64-win/quorvex.vst3"
  check "the installation is in Windows' list of installed programs" \
    grep -q 'QuietUninstallString' <("$wine" reg query \
      'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvex' 2>/dev/null)
  "$wine" "$setup" /S > /dev/null 2>&1
  "$wineserver" -w
  check "a second installation over the first keeps the VST 2 folder" \
    test -f "$drive/Studio/VST2/quorvex.dll"
  rm -f "$common/CLAP/quorvex_drive.clap" "$drive/Studio/VST2/quorvex_chorus.dll"
  "$wine" 'C:\Program Files\Quorvex\Uninstall.exe' /S > /dev/null 2>&1
  check "the silent uninstall ends without an error" test $? -eq 0
  "$wineserver" -w
  listing > "$work/after"
  check "the uninstall leaves the folders and registry as they were ($(diff "$work/before" "$work/after" | tr '\n' ' '))" \
    cmp -s "$work/before" "$work/after"
  check "the uninstall removed the VST 2 folders it made" test ! -e "$drive/Studio"
  "$wineserver" -k 2>/dev/null
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

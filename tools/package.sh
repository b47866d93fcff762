#!/usr/bin/env bash
# Makes everything a user downloads, in dist/, from the builds in build/:
#
#   quorvex-plugins_VERSION_amd64.deb          the Debian package
#   quorvex-plugins-dbgsym_VERSION_amd64.deb   its debugging information
#   quorvex-VERSION-linux-x86_64.tar.gz        the same files to copy by hand
#   quorvex-VERSION-win64-setup.exe            Windows installers (64- and 32-bit)
#   quorvex-VERSION-win32-setup.exe
#   quorvex-VERSION-win64.zip, -win32.zip      the same files to copy by hand
#   quorvex-VERSION-TARGET-debug.tar.gz/.zip   the debugging information of each build
#
#   tools/package.sh [TARGET...]      (TARGET: linux, win64, win32; default all three)
#
# QUORVEX_DIST=DIR writes to DIR instead of dist/.
#
# Needs the shipped targets built (tools/build-all.sh --shipped linux win64 win32)
# and the manual (tools/build-manual.sh, run here when missing). Every
# library and program is stripped; what was stripped goes into a separate
# file beside it, found by debuggers through the debug link (and, on Linux,
# the build id). Building twice from one commit gives identical files: every
# time stamp is the commit's (or SOURCE_DATE_EPOCH's), lists are sorted,
# owners are root.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(linux win64 win32)

version="$(cmake -P cmake/PrintVersion.cmake)"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}"
export TZ=UTC LC_ALL=C.UTF-8
umask 022
stage="$root/build/package"
dist="${QUORVEX_DIST:-$root/dist}"
mkdir -p "$dist"

products=(quorvex quorvex_chorus quorvex_drive quorvex_phaser)

# Fixed times, modes and order for a tree about to be archived.
normalise() { # dir
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  # Programs run; plug-in libraries are only loaded, so they stay 644 as
  # shared libraries do on Debian.
  find "$1" -type f -path '*/bin/*' -exec chmod 755 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

tar_gz() { # archive dir-parent dir-name [gzip level]
  tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu -C "$2" -cf - "$3" | gzip "-${4:-9}" -n > "$1"
}

zip_dir() { # archive dir-parent dir-name
  rm -f "$1"
  (cd "$2" && find "$3" | sort | zip -qX -9 "$1" -@)
}

# strip_into FILE DEBUGFILE OBJCOPY STRIP: FILE loses its symbols and
# debugging information, which go to DEBUGFILE; FILE keeps a link to it.
strip_into() {
  local file="$1" debug="$2" objcopy="$3" strip="$4"
  mkdir -p "$(dirname "$debug")"
  local compress=()
  # Compressed debug sections are an ELF feature.
  [ "$objcopy" = objcopy ] && compress=(--compress-debug-sections)
  "$objcopy" --only-keep-debug "${compress[@]}" "$file" "$debug"
  "$strip" --strip-unneeded --remove-section=.comment --remove-section=.note.gnu.gold-version \
    "$file"
  (cd "$(dirname "$debug")" && "$objcopy" --add-gnu-debuglink="$(basename "$debug")" "$file")
  chmod 644 "$debug"
}

manual="$root/build/manual/html"
if [ ! -f "$manual/index.html" ]; then
  tools/build-manual.sh
fi

# Copies the plug-ins of build/PRESET into DEST/{vst,clap,vst3,lv2} (or the
# Windows folder names), stripped, with the debug files under DEBUGDEST.
stage_plugins() { # preset dest debugdest objcopy strip vst2dir clapdir vst3dir
  local preset="$1" dest="$2" ddest="$3" objcopy="$4" strip="$5"
  local src="build/$preset/plugins" lib ext
  [ "$preset" = linux ] && ext=so || ext=dll
  mkdir -p "$dest/$6" "$dest/$7" "$dest/$8"
  for p in "${products[@]}"; do
    for f in "$src/$p.$ext" "$src/$p.clap" "$src/$p.vst3"; do
      [ -e "$f" ] || { echo "package: $f is missing; build $preset first" >&2; exit 1; }
    done
    cp "$src/$p.$ext" "$dest/$6/"
    cp "$src/$p.clap" "$dest/$7/"
    cp -r "$src/$p.vst3" "$dest/$8/"
    if [ "$preset" = linux ]; then
      mkdir -p "$dest/lv2"
      cp -r "$src/$p.lv2" "$dest/lv2/"
    fi
  done
  while IFS= read -r lib; do
    local rel="${lib#"$dest"/}"
    strip_into "$lib" "$ddest/$rel.debug" "$objcopy" "$strip"
  done < <(find "$dest" -type f \( -name "*.$ext" -o -name '*.clap' -o -path '*/Contents/x86*' \) | sort)
}

build_deb() {
  local work="$stage/deb" pkgroot debroot lib id ids=() size
  rm -rf "$work"
  pkgroot="$work/quorvex-plugins"
  debroot="$work/quorvex-plugins-dbgsym"
  local ddir="$work/debug"
  mkdir -p "$pkgroot/usr/lib" "$pkgroot/usr/bin" "$debroot/usr/lib/debug/.build-id"
  stage_plugins linux "$pkgroot/usr/lib" "$ddir/usr/lib" objcopy strip vst clap vst3
  cp build/linux/bin/quorvex-host "$pkgroot/usr/bin/"
  strip_into "$pkgroot/usr/bin/quorvex-host" "$ddir/usr/bin/quorvex-host.debug" objcopy strip

  # Debuggers find the debug files by build id in the debug package.
  while IFS= read -r lib; do
    id="$(readelf -n "$lib" | sed -n 's/.*Build ID: *//p')"
    [ -n "$id" ] || { echo "package: $lib has no build id" >&2; exit 1; }
    ids+=("$id")
    local rel="${lib#"$pkgroot"/}"
    mkdir -p "$debroot/usr/lib/debug/.build-id/${id:0:2}"
    cp "$ddir/$rel.debug" "$debroot/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  done < <(find "$pkgroot" -type f \( -name '*.so' -o -name '*.clap' -o -path '*/bin/*' \) | sort)

  local doc="$pkgroot/usr/share/doc/quorvex-plugins"
  mkdir -p "$doc" "$pkgroot/usr/share/man/man1" "$debroot/usr/share/doc"
  cp packaging/debian/copyright "$doc/copyright"
  local date
  date="$(date -u -d "@$SOURCE_DATE_EPOCH" -R)"
  sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/" packaging/debian/changelog.in \
    | gzip -9n > "$doc/changelog.gz"
  cp -r "$manual" "$doc/manual"
  python3 tools/make-manpage.py build/linux/bin/quorvex-host "$version" \
    "$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)" "$work/quorvex-host.1"
  gzip -9n < "$work/quorvex-host.1" > "$pkgroot/usr/share/man/man1/quorvex-host.1.gz"
  ln -s quorvex-plugins "$debroot/usr/share/doc/quorvex-plugins-dbgsym"

  # dpkg-shlibdeps wants to run beside a debian/control.
  mkdir -p "$work/src/debian"
  printf 'Source: quorvex-plugins\n\nPackage: quorvex-plugins\nArchitecture: amd64\n' \
    > "$work/src/debian/control"
  local depends
  mapfile -t libs < <(find "$pkgroot" -type f \( -name '*.so' -o -name '*.clap' -o -path '*/bin/*' \) | sort)
  depends="$(cd "$work/src" && dpkg-shlibdeps -O "${libs[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
  [ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

  for pkg in "$pkgroot" "$debroot"; do
    normalise "$pkg"
    mkdir -p "$pkg/DEBIAN"
    # Installed-Size as dpkg counts it: KiB per file, rounded up, one per folder or link.
    size="$(find "$pkg" -path "$pkg/DEBIAN" -prune -o \( -type f -printf '%s\n' \) -o \( ! -type f -printf '1024\n' \) \
      | awk '{ n += int(($1 + 1023) / 1024) } END { print n }')"
    local control=packaging/debian/control.in
    [ "$pkg" = "$debroot" ] && control=packaging/debian/control-dbgsym.in
    sed -e "s/@VERSION@/$version/g" -e "s/@INSTALLED_SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
      -e "s/@BUILD_IDS@/$(printf '%s\n' "${ids[@]}" | sort | tr '\n' ' ' | sed 's/ $//')/" \
      "$control" > "$pkg/DEBIAN/control"
    (cd "$pkg" && find . -path ./DEBIAN -prune -o -type f -printf '%P\n' | sort \
      | xargs -d '\n' md5sum > DEBIAN/md5sums)
    chmod 644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
    normalise "$pkg/DEBIAN"
  done
  dpkg-deb --root-owner-group -Zxz --build "$pkgroot" "$dist/quorvex-plugins_${version}_amd64.deb" >/dev/null
  # Its debug sections are compressed already: a light pass is enough.
  dpkg-deb --root-owner-group -Zxz -z1 --build "$debroot" \
    "$dist/quorvex-plugins-dbgsym_${version}_amd64.deb" >/dev/null
  echo "wrote $dist/quorvex-plugins_${version}_amd64.deb, dist/quorvex-plugins-dbgsym_${version}_amd64.deb"

  # The same files to copy by hand, in the folders of the package.
  local port="$stage/linux-portable/quorvex-$version-linux-x86_64"
  rm -rf "$stage/linux-portable"
  mkdir -p "$port"
  cp -r "$pkgroot/usr/lib/." "$port/"
  mkdir -p "$port/bin"
  cp "$pkgroot/usr/bin/quorvex-host" "$port/bin/"
  cp -r "$manual" "$port/manual"
  cp packaging/debian/copyright "$port/COPYRIGHT"
  sed -e "s/@VERSION@/$version/g" packaging/portable-linux.txt > "$port/README.txt"
  normalise "$port"
  tar_gz "$dist/quorvex-$version-linux-x86_64.tar.gz" "$stage/linux-portable" "quorvex-$version-linux-x86_64"
  normalise "$ddir"
  mv "$ddir" "$stage/linux-portable/quorvex-$version-linux-x86_64-debug"
  tar_gz "$dist/quorvex-$version-linux-x86_64-debug.tar.gz" "$stage/linux-portable" \
    "quorvex-$version-linux-x86_64-debug" 1
  echo "wrote $dist/quorvex-$version-linux-x86_64.tar.gz and its -debug.tar.gz"
}

build_windows() { # win64 | win32
  local preset="$1" triple arch
  case "$preset" in
    win64) triple=x86_64-w64-mingw32; arch=x64 ;;
    win32) triple=i686-w64-mingw32; arch=x86 ;;
  esac
  local work="$stage/$preset" files
  rm -rf "$work"
  files="$work/quorvex-$version-$preset"
  stage_plugins "$preset" "$files" "$work/quorvex-$version-$preset-debug" \
    "$triple-objcopy" "$triple-strip" VST2 CLAP VST3
  cp -r "$manual" "$files/Manual"
  sed -e "s/@VERSION@/$version/g" -e "s/@TARGET@/$preset/g" packaging/portable-windows.txt \
    | sed 's/$/\r/' > "$files/README.txt"
  cp packaging/debian/copyright "$files/COPYRIGHT.txt"
  normalise "$files"
  normalise "$work/quorvex-$version-$preset-debug"
  zip_dir "$dist/quorvex-$version-$preset.zip" "$work" "quorvex-$version-$preset"
  zip_dir "$dist/quorvex-$version-$preset-debug.zip" "$work" "quorvex-$version-$preset-debug"

  # The installer's lists of files and folders, per component.
  python3 tools/nsis-lists.py "$files" "$work/lists.nsh"
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DARCH="$arch" -DFILES="$files" \
    -DLISTS="$work/lists.nsh" -DOUTFILE="$dist/quorvex-$version-$preset-setup.exe" \
    packaging/windows/installer.nsi
  touch -d "@$SOURCE_DATE_EPOCH" "$dist/quorvex-$version-$preset-setup.exe"
  echo "wrote $dist/quorvex-$version-$preset-setup.exe, dist/quorvex-$version-$preset.zip and its -debug.zip"
}

for t in "${targets[@]}"; do
  case "$t" in
    linux) build_deb ;;
    win64 | win32) build_windows "$t" ;;
    *) echo "package: unknown target '$t' (linux, win64, win32)" >&2; exit 2 ;;
  esac
done

#!/usr/bin/env bash
# Compares the renders of the current linux build with those of a pinned
# commit (the sound before the speed work) on every factory program, both
# sample formats, odd block sizes, 96 kHz, automation and hostile input, at
# 1e-9 of each render's peak (tests/renders/RenderCheck.cpp).
#
#   tools/check-renders.sh [--verbose] [--tolerance=X]
#
# The pinned commit's plug-ins are built once into
# build/render-reference/<commit>/ from a temporary worktree (the compiler
# cache makes that cheap) and kept there; nothing is stored in the repository.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
pinned=79babff596e1090f012f6a453292e3bc0f251347
refdir="$root/build/render-reference/${pinned:0:7}"
libs=(quorvex quorvex_phaser quorvex_chorus quorvex_drive)

have_reference() {
  for lib in "${libs[@]}"; do [ -f "$refdir/$lib.so" ] || return 1; done
}

if ! have_reference; then
  echo "== building the reference plug-ins of ${pinned:0:7}"
  src="$root/build/render-reference/src"
  rm -rf "$src"
  git worktree prune
  git worktree add --detach "$src" "$pinned" >/dev/null
  trap 'git -C "$root" worktree remove --force "$src" >/dev/null 2>&1 || true' EXIT
  export CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=true
  (cd "$src" && cmake --preset linux -DQUORVEX_TESTS=OFF >/dev/null &&
    cmake --build --preset linux -j "$(nproc)" --target "${libs[@]}")
  mkdir -p "$refdir"
  for lib in "${libs[@]}"; do cp "$src/build/linux/plugins/$lib.so" "$refdir/"; done
fi

echo "== building the current plug-ins and the checker"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target "${libs[@]}" render_check
echo "== comparing renders"
build/linux/bin/render_check --reference="$refdir" --current="$root/build/linux/plugins" "$@"

#!/usr/bin/env bash
# Rewrites the seed corpus in fuzz/corpus from the products and their images:
# program and bank chunks, parameter texts, program names, small WAV files
# (the fuzz build's seed writer), a few of the products' own PNGs and the
# same pictures in the other colour types and layouts libpng reads.
# The host-call seeds are inputs kept from a fuzzing campaign; they are left
# as they are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
tools/build-all.sh linux-fuzz >/dev/null
corpus=fuzz/corpus
rm -rf "$corpus/vst2_chunk" "$corpus/clap_state" "$corpus/vst3_state" "$corpus/lv2_state" "$corpus/param_text" "$corpus/wav" "$corpus/png"
build/linux-fuzz/fuzz/quorvex_fuzz_seeds "$corpus"

png="$corpus/png"
mkdir -p "$png"
for f in products/quorvex/resources/glow_r.png products/quorvex/resources/toggle-h.png \
         products/quorvex/resources/chorus-stereo-sw.png products/quorvex/resources/numbers-quorvex.png \
         products/quorvex/resources/unused-120.png tests/editor/fixtures/rgba3x2.png \
         tests/editor/fixtures/strip2x4.png; do
  cp "$f" "$png/$(basename "$(dirname "$(dirname "$f")")")-$(basename "$f")"
done
src=products/quorvex/resources/filter-shape-sw.png
# -strip keeps the files free of dates, so a rerun writes the same bytes.
convert "$src" -strip PNG8:"$png/palette.png"
grey() { convert "$src" -strip "$@"; }
grey -alpha off -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 "$png/gray8.png"
grey -alpha off -colorspace Gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 "$png/gray2.png"
grey -alpha off -colorspace Gray -define png:color-type=0 -define png:bit-depth=16 "$png/gray16.png"
grey -colorspace Gray -define png:color-type=4 "$png/gray-alpha.png"
convert "$src" -strip -depth 16 PNG64:"$png/rgba16.png"
convert "$src" -strip -alpha off PNG24:"$png/rgb.png"
convert "$src" -strip -interlace PNG PNG32:"$png/interlaced.png"
du -sh "$corpus"

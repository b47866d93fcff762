#!/usr/bin/env bash
# Runs the floor benchmark and the host-level benchmark and writes one table:
# every product setting in ns per stereo frame through the host (32- and
# 64-bit) and in-process, each with its ratio to its floor, all ratios taken
# within the run that timed them.
#
#   tools/bench.sh [--plugins=DIR] [--out=FILE] [--rounds=N] [--filter=TEXT]
#
# The plug-ins timed through the host are the shipped build's
# (build/linux/plugins, built when missing) unless --plugins names others.
# Figures are medians of interleaved rounds on the thread's CPU clock; on a
# machine shared with builds, run it when the load is low and repeat.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
plugins="$root/build/linux/plugins"
out="$root/out/bench/bench-table.md"
pass=()
for arg in "$@"; do
  case "$arg" in
    --plugins=*) plugins="${arg#--plugins=}" ;;
    --out=*) out="${arg#--out=}" ;;
    --rounds=* | --filter=* | --seconds=*) pass+=("$arg") ;;
    *) echo "bench.sh: unknown argument '$arg'" >&2; exit 2 ;;
  esac
done

tools/build-all.sh bench >/dev/null
if [ "$plugins" = "$root/build/linux/plugins" ]; then
  tools/build-all.sh linux >/dev/null
fi
for lib in quorvex quorvex_phaser quorvex_chorus quorvex_drive; do
  [ -f "$plugins/$lib.so" ] || { echo "bench.sh: $plugins/$lib.so is missing" >&2; exit 1; }
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
build/bench/bench/floor/bench_floor ${pass[@]+"${pass[@]}"} --tsv="$tmp/floor.tsv"
build/bench/bench/host/bench_host ${pass[@]+"${pass[@]}"} --plugins="$plugins" --tsv="$tmp/host.tsv"
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

mkdir -p "$(dirname "$out")"
python3 tools/bench-table.py "$tmp/floor.tsv" "$tmp/host.tsv" \
  --commit "$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . ':!out' || echo '+changes')" \
  --plugins "$plugins" --load "$load_before / $load_after" >"$out"
echo
cat "$out"
echo "written to $out"

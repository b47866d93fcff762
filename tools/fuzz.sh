#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ (the linux-fuzz build: clang, address
# and undefined-behaviour sanitizers) for a bounded time each, and prints per
# target the executions, the coverage (cov: code edges, ft: features), the
# inputs kept and the findings. Exits 1 when any target found something.
#
#   tools/fuzz.sh [--seconds N | --total N] [--fresh] [--no-build] [target...]
#
# --seconds N  time per target (default 30)
# --total N    N seconds shared evenly by the targets (at least 5 s each), so
#              that a new target does not lengthen the run
# --fresh      start from the seeds alone; the inputs earlier runs kept are
#              neither used nor changed (the test command's way)
# --no-build   use the targets as built
# Targets default to every quorvex_add_fuzzer line of fuzz/CMakeLists.txt.
#
# Each target starts from the seeds in fuzz/corpus/<target> and the inputs
# kept by earlier runs in build/linux-fuzz/fuzz-work/<target>; findings go to
# build/linux-fuzz/findings/<target>/, logs to build/linux-fuzz/fuzz-logs/.
# Reproduce a finding with: build/linux-fuzz/fuzz/<target> <finding file>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

seconds=30
total=0
fresh=0
build=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="${2:?--seconds needs a number}"; shift 2 ;;
    --seconds=*) seconds="${1#--seconds=}"; shift ;;
    --total) total="${2:?--total needs a number}"; shift 2 ;;
    --total=*) total="${1#--total=}"; shift ;;
    --fresh) fresh=1; shift ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz.sh: --seconds wants a whole number of seconds, not '$seconds'" >&2
  exit 2
fi
if ! [[ "$total" =~ ^[0-9]+$ ]]; then
  echo "fuzz.sh: --total wants a whole number of seconds, not '$total'" >&2
  exit 2
fi
known=($(sed -n 's/^quorvex_add_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt))
[ "${#targets[@]}" -gt 0 ] || targets=("${known[@]}")
for t in "${targets[@]}"; do
  found=0
  for k in "${known[@]}"; do [ "$k" = "$t" ] && found=1; done
  if [ "$found" = 0 ]; then
    echo "fuzz.sh: no fuzz target '$t' (there are: ${known[*]})" >&2
    exit 2
  fi
done

if [ "$total" -gt 0 ]; then
  seconds=$((total / ${#targets[@]}))
  [ "$seconds" -ge 5 ] || seconds=5
fi

if [ "$build" = 1 ]; then
  tools/build-all.sh linux-fuzz
fi

out=build/linux-fuzz
mkdir -p "$out/fuzz-logs"
# Sanitizer reports end the run (the build does not recover from them), with
# symbolised stacks; leaks count as findings too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
rows=()
for t in "${targets[@]}"; do
  work="$out/fuzz-work/$t"
  if [ "$fresh" = 1 ]; then
    work="$out/fuzz-work-fresh/$t"
    rm -rf "$work"
  fi
  findings="$out/findings/$t"
  log="$out/fuzz-logs/$t.log"
  mkdir -p "$work" "$findings" "fuzz/corpus/$t"
  echo "== fuzz $t for $seconds s"
  # New inputs go to the first folder; the seeds in the repository stay as
  # they are. A single input running 25 s is a finding (a hang).
  rc=0
  nice -n "${FUZZ_NICE:-0}" "$out/fuzz/$t" "$work" "fuzz/corpus/$t" \
    -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1 || rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep 'cov:' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  if [ "$rc" != 0 ]; then
    status=1
    echo "   FINDING in $t (log: $log)"
    grep -E '^(FINDING: |==[0-9]+==ERROR|SUMMARY: )|runtime error' "$log" | head -5 | sed 's/^/   /'
    artifact=$(sed -n "s/.*Test unit written to \(.*\)/\1/p" "$log" | tail -1)
    [ -n "$artifact" ] && echo "   reproduce: $out/fuzz/$t $artifact"
  fi
  rows+=("$(printf '%-18s %10s %8s %8s %8s %9s' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "${corp:-?}" "$([ "$rc" = 0 ] && echo 0 || echo 1)")")
done

echo
printf '%-18s %10s %8s %8s %8s %9s\n' target executions cov ft inputs findings
printf '%s\n' "${rows[@]}"
exit $status

#!/usr/bin/env bash
# Writes deliverables/AudioPathOrder.txt: the plug-ins' functions that a block runs, which the link places
# side by side. After a sleep of the host every block starts cold, and its code then spans a few pages
# rather than dozens. Run it after changes to the audio path, from a release build with the benchmarks:
#   deliverables/order-audio-path.sh [build/release]
# It runs the plug-in benchmarks under callgrind (valgrind) and lists every function of the plug-ins that
# ran inside the process call, the busiest first, then the virtual tables of their classes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
bench=$build/bench/PluginBench
[ -x "$bench" ] || { echo "no $bench: build the release preset with the benchmarks first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The stereo plug-in paced, as a host runs it (frames published, the worker woken), and both back to back.
for filter in 'BM_PacedStereoPlugin/2048' 'BM_StereoPlugin/512' 'BM_MonoPlugin/512'; do
  valgrind --tool=callgrind --demangle=no --toggle-collect='*processReplacing*' \
    --callgrind-out-file="$work/$(echo "$filter" | tr / _).out" "$bench" --benchmark_filter="$filter" \
    --benchmark_min_time=0.05 >/dev/null 2>&1
done
{
  echo "# The functions a block of the plug-ins runs, busiest first, and their classes' virtual tables; written by"
  echo "# deliverables/order-audio-path.sh."
  for out in "$work"/*.out; do
    callgrind_annotate --threshold=100 "$out" | grep -E '^ *[0-9,]+ \(' | grep -E 'Varnolux(Stereo|Mono)\.so\]$' |
      sed -E 's/^ *([0-9,]+) \( *[0-9.]+%\) +[^:]*:([^ ]+) \[.*$/\1 \2/' | tr -d ,
  done | sort -k1,1nr | awk '!seen[$2]++ { print $2 }' >"$work/functions"
  cat "$work/functions"
  # The virtual tables of those functions' classes, which the block reads at each virtual call.
  c++filt <"$work/functions" | sed -E 's/^(non-)?virtual thunk to //; s/\(.*$//; s/::[^:]+$//' |
    awk '!seen[$0]++' >"$work/classes"
  for so in "$build"/deliverables/Varnolux*/Varnolux*.so; do
    nm --defined-only "$so" | awk '$3 ~ /^_ZTV/ { print $3 }'
  done | sort -u >"$work/vtables"
  paste -d '\t' "$work/vtables" <(c++filt <"$work/vtables" | sed 's/^vtable for //') |
    awk -F '\t' 'NR == FNR { rank[$0] = NR; next } ($2 in rank) { print rank[$2] "\t" $1 }' "$work/classes" - |
    sort -n | cut -f 2
} >deliverables/AudioPathOrder.txt
echo "deliverables/AudioPathOrder.txt: $(grep -vc '^#' deliverables/AudioPathOrder.txt) symbols"

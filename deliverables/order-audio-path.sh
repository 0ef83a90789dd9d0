#!/usr/bin/env bash
# Writes deliverables/AudioPathOrder.txt: the plug-ins' functions that a block runs, which the link places
# side by side, followed by those of the analysis worker's frames, of a tick of the message loop and of an
# open editor's idle call. After a sleep every block, frame, tick and idle call starts cold, and its code then
# spans a few pages rather than dozens (an idle call's own code about 50 rather than 200). Run it after
# changes to the audio path, the worker, the loop or the editor's painting, from a release build with the
# benchmarks, with xvfb-run for the editor:
#   deliverables/order-audio-path.sh [build/release]
# It runs the plug-in and editor benchmarks under callgrind (valgrind) and lists every function of the
# plug-ins that ran inside the process call, the busiest first, then those that ran in a worker thread and in
# the loop's timer runs and scans, then the virtual tables that hold those functions and those of their
# classes; then the functions of the idle calls and their virtual tables.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
bench=$build/bench/PluginBench
editor=$build/bench/EditorBench
for b in "$bench" "$editor"; do
  [ -x "$b" ] || { echo "no $b: build the release preset with the benchmarks first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
collect() {
  local name=$1 filter=$2
  shift 2
  valgrind --tool=callgrind --demangle=no "$@" --callgrind-out-file="$work/$name.out" "$bench" \
    --benchmark_filter="$filter" --benchmark_min_time=0.05 >/dev/null 2>&1
}
# The stereo plug-in paced, as a host runs it (frames published, the worker woken), and both back to back.
for filter in 'BM_PacedStereoPlugin/2048' 'BM_StereoPlugin/512' 'BM_MonoPlugin/512'; do
  collect "block-$(echo "$filter" | tr / _)" "$filter" --toggle-collect='*ProcessReplacingEntry*'
done
# A worker thread's whole body is its frames; of the loop, the timer runs and scans of a paced run.
collect worker 'BM_PacedStereoPlugin/2048' --toggle-collect='*CPoolWorkerThread7Execute*'
collect loop 'BM_PacedStereoPlugin/2048' --toggle-collect='*12CMessageLoop8RunTimer*' \
  --toggle-collect='*12CMessageLoop10ScanTimers*' --toggle-collect='*10CWakeEvent11WaitForWake*'
# The host's idle calls of the open editor, a tone playing.
xvfb-run -a -s "-screen 0 1280x1024x24" valgrind --tool=callgrind --demangle=no \
  --toggle-collect='_ZN6Tessik5Tools13CEditorWindow4IdleEv' --callgrind-out-file="$work/idle.out" "$editor" \
  --benchmark_filter='BM_EditorRefresh/' >/dev/null 2>&1
# The plug-ins' functions in the given callgrind files, busiest first.
functions() {
  for out in "$@"; do
    callgrind_annotate --threshold=100 "$out" | grep -E '^ *[0-9,]+ \(' | grep -E 'Varnolux(Stereo|Mono)\.so\]$' |
      sed -E 's/^ *([0-9,]+) \( *[0-9.]+%\) +[^:]*:([^ ]+) \[.*$/\1 \2/' | tr -d ,
  done | sort -k1,1nr | awk '!seen[$2]++ { print $2 }'
}
{
  echo "# The functions a block of the plug-ins runs, busiest first, then those of the analysis worker's frames, of the"
  echo "# message loop's ticks and of the editor's idle calls, and the virtual tables their calls read; written by"
  echo "# deliverables/order-audio-path.sh."
  {
    functions "$work"/block-*.out
    functions "$work/worker.out"
    # The loop's body holds its wait between the timer runs, outside what callgrind collected.
    nm --defined-only "$build"/deliverables/VarnoluxStereo/VarnoluxStereo.so | awk '$3 ~ /12CMessageLoop4Body/ { print $3 }'
    functions "$work/loop.out"
  } | awk '!seen[$0]++' >"$work/functions"
  # The editor's come after them, so that they leave the audio path's pages as they are.
  functions "$work/idle.out" | awk 'NR == FNR { seen[$0] = 1; next } !seen[$0]' "$work/functions" - >"$work/idle"
  cat "$work/functions" "$work/idle"
  # The virtual tables read at each virtual call: first those whose slots hold these functions (an object's
  # own class may list only inherited ones), then those of the functions' classes.
  {
    deliverables/order-vtables.py "$work/functions" "$build"/deliverables/Varnolux*/Varnolux*.so
    c++filt <"$work/functions" | sed -E 's/^(non-)?virtual thunk to //; s/\(.*$//; s/::[^:]+$//' |
      awk '!seen[$0]++' >"$work/classes"
    for so in "$build"/deliverables/Varnolux*/Varnolux*.so; do
      nm --defined-only "$so" | awk '$3 ~ /^_ZTV/ { print $3 }'
    done | sort -u >"$work/vtables"
    paste -d '\t' "$work/vtables" <(c++filt <"$work/vtables" | sed 's/^vtable for //') |
      awk -F '\t' 'NR == FNR { rank[$0] = NR; next } ($2 in rank) { print rank[$2] "\t" $1 }' "$work/classes" - |
      sort -n | cut -f 2
    # Tables a block reads without calling through them (a virtual base's offset, the class of an object whose
    # call was made direct), found in a trace of a block's data reads: no profile of calls lists them.
    printf '%s\n' _ZTVN6Tessik4Core6CDirtyE _ZTVN6Tessik5Audio3DSP19CDynamicAudioStreamE \
      _ZTVN6Tessik5Audio3DSP12CProcessInfoE _ZTVN6Tessik5Audio3DSP15COutputDataSyncE \
      _ZTVN6Tessik5Audio3DSP17TMonoToStereoInfoINS_9DataModel7Objects10CCurveInfoENS4_15IConstCurveInfoEEE \
      _ZTVN6Tessik10Containers20TPointersValueVectorINS_4Math15IBinaryFunctionEEE \
      _ZTVN6Tessik10Containers20TPointersValueVectorINS_9DataModel7Objects21IDynamicPropertyValueEEE
    deliverables/order-vtables.py "$work/idle" "$build"/deliverables/Varnolux*/Varnolux*.so
  } | awk '!seen[$0]++'
} >deliverables/AudioPathOrder.txt
echo "deliverables/AudioPathOrder.txt: $(grep -vc '^#' deliverables/AudioPathOrder.txt) symbols"

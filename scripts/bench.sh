#!/usr/bin/env bash
# Builds the release configuration's programs (the benchmarks among them), runs every bench/*Bench.cpp executable and prints
# each benchmark with its ratio to its reference (BM_X against BM_X_Reference, measured in the same run).
# Each is run five times, the repetitions of all benchmarks interleaved at random so that a change of
# machine load hits both sides alike, and the medians are compared. Extra arguments go to the executables.
# BENCH_EXECUTABLES names the executables to run (default all, e.g. "PluginBench"), and BENCH_NO_BUILD=1
# runs what is built without building (a shared machine: build once, measure several times).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The paced plug-in benchmark measures another open analyser beside ours, loaded at run time.
if [ ! -e /usr/lib/vst/lsp-plugins/spectrum-analyzer-x2.so ]; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends lsp-plugins-vst >/dev/null
fi
if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
  cmake --preset release >/dev/null
  # The plug-ins, the tools and the benchmarks: the tests are not needed to measure.
  cmake --build --preset release -j "$(nproc)" --target programs
fi

results=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$results" "$errors"' EXIT
# The executables that failed: their rows are missing, so the run fails once the others are printed.
failed=()
for exe in build/release/bench/*Bench; do
  [ -x "$exe" ] || continue
  if [ -n "${BENCH_EXECUTABLES:-}" ] && [[ " $BENCH_EXECUTABLES " != *" $(basename "$exe") "* ]]; then
    continue
  fi
  # The editor benchmark shows the editor in an X window: a virtual display when there is none.
  runner=()
  if [ "$(basename "$exe")" = EditorBench ] && [ -z "${DISPLAY:-}" ]; then
    runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
  fi
  if ! "${runner[@]}" "$exe" --benchmark_format=csv --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@" 2>"$errors" |
    # The audio thread's CPU of a paced run, a counter column found by its header, goes in column 8.
    awk -F, '/^name,/ { for (i = 1; i <= NF; ++i) if ($i ~ /audio_thread_cpu/) col = i; next }
      /^"BM_[^"]*_median"/ { sub(/_median"/, "\"", $1); print $1 "," $2 "," $3 "," $4 "," $5 "," $6 "," $7 "," (col ? $col : "") }' \
      >>"$results"; then
    echo "bench.sh: $(basename "$exe") failed:" >&2
    tail -20 "$errors" >&2
    failed+=("$(basename "$exe")")
  fi
done

# csv: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,audio_thread_cpu
# A benchmark that counts items (such as seconds of audio analysed) shows its rate after the ratio; a paced
# one (its time is CPU per second of audio, 1 ms being 0.1 % of a core) its audio thread's part, in % of
# a core, against the reference's, with their ratio.
sort -V "$results" | awk -F, '
  { gsub(/"/, "", $1); name[NR] = $1; t[$1] = $3; unit[$1] = $5; rate[$1] = $7; audio[$1] = $8 }
  END {
    printf "%-44s %14s %14s %8s %12s\n", "benchmark", "time", "reference", "ratio", "items/s"
    for (i = 1; i <= NR; ++i) {
      n = name[i]
      if (n ~ /_Reference/) continue
      slash = index(n, "/")
      ref = slash ? substr(n, 1, slash - 1) "_Reference" substr(n, slash) : n "_Reference"
      if (ref in t)
        printf "%-44s %11.1f %-2s %11.1f %-2s %8.2f", n, t[n], unit[n], t[ref], unit[ref], t[n] / t[ref]
      else
        printf "%-44s %11.1f %-2s %14s %8s", n, t[n], unit[n], "-", "-"
      if (rate[n] != "")
        printf " %12.1f", rate[n]
      if (audio[n] != "" && (ref in audio) && audio[ref] > 0)
        printf "   audio thread %.3f %% vs %.3f %%, ratio %.2f", 100 * audio[n], 100 * audio[ref], audio[n] / audio[ref]
      printf "\n"
    }
  }'
if ((${#failed[@]} > 0)); then
  echo "bench.sh: FAILED: ${failed[*]}" >&2
  exit 1
fi

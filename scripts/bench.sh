#!/usr/bin/env bash
# Builds the release configuration and runs the benchmarks, then prints each measurement against its
# reference from the same run (<Name>/<size> against <Name>Reference/<size>): median times and their
# ratio (below 1 means faster than the reference). Extra arguments go to the benchmark executables.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for exe in build/release/bench/*_bench; do
  [[ -x $exe ]] || continue
  # Repetitions interleaved at random, so that a change of machine load hits both sides alike.
  "$exe" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=csv "$@" 2>/dev/null >>"$results"
done

table=$(awk -F, '
  # Rows: "name_median",iterations,real_time,cpu_time,time_unit,...
  $1 ~ /_median"?$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    split(name, part, "/")
    subject = part[1]; size = part[2]
    if (subject ~ /Reference$/) {
      sub(/Reference$/, "", subject); ref[subject "/" size] = $3
    } else {
      ours[subject "/" size] = $3; unit[subject "/" size] = $5
      order[++count] = subject "/" size
    }
  }
  END {
    for (i = 1; i <= count; ++i) {
      key = order[i]
      if (!(key in ref)) { printf "%-24s %11.0f %-2s %14s %8s\n", key, ours[key], unit[key], "-", "-"; continue }
      printf "%-24s %11.0f %-2s %11.0f %-2s %8.2f\n", key, ours[key], unit[key], ref[key], unit[key], ours[key] / ref[key]
    }
  }' "$results" | sort -t/ -k1,1 -k2,2n)
printf "%-24s %14s %14s %8s\n" benchmark ours reference ratio
printf "%s\n" "$table"

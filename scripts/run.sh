#!/usr/bin/env bash
# Installs the dependencies, builds the release configuration with both plug-ins, and analyses a signal
# through VarnoluxStereo.so as a host would: a 440 Hz sine by default, or the WAV file given as argument.
# Prints the centre, minimum and maximum frequency and pitch the plug-in measured for each channel.
#   scripts/run.sh [FILE.wav] [--seconds S] [--sine HZ]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target VarnoluxStereo VarnoluxMono vst2host

plugin=build/release/deliverables/VarnoluxStereo/VarnoluxStereo.so
args=(--seconds 2)
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  args+=(--wav "$1")
  shift
fi
# Parameter 6 is "Abs Threshold": -60 dB, so that the measured range is the tone's, not the noise floor's.
build/release/tools/vst2host "$plugin" "${args[@]}" --realtime --set 6=0.5 "$@" | awk '
  /^effect / { print; next }
  /^processed / { print; after = 1; next }
  after && /"OUT:/ {
    match($0, /"OUT:[^"]*"/); name = substr($0, RSTART + 5, RLENGTH - 6)
    sub(/^[^=]*= /, ""); sub(/ \([-0-9.]*\)$/, "")
    channel = "both"
    if (name ~ /\(1\)$/) channel = "left (or mid)"
    else if (name ~ /\(2\)$/) channel = "right (or side)"
    sub(/ *\([12]\)$/, "", name); sub(/ +$/, "", name)
    if (name ~ /^Trans\./) next
    value[channel] = value[channel] sprintf("  %-13s %s\n", name, $0)
    if (!(channel in seen)) { seen[channel] = 1; order[++count] = channel }
  }
  END { for (i = 1; i <= count; ++i) printf "%s:\n%s", order[i], value[order[i]] }'

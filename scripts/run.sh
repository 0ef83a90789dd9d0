#!/usr/bin/env bash
# Installs the dependencies, builds the release configuration with both plug-ins and the tools, and analyses a
# signal through VarnoluxStereo.so as a host would: a 440 Hz sine by default, or the WAV file given as argument.
# Prints the centre, minimum and maximum frequency and pitch (as the editor names it, with its MIDI note number:
# "A4 (note 69)") the plug-in measured for each channel, then opens the plug-in's editor on the same signal,
# playing in a loop, until its window is closed. With no display, or with --png, the editor is shown on a
# virtual display instead and a screenshot of it, taken after a few seconds of signal, is written to FILE
# (build/release/editor.png by default). Relative paths are taken from the folder the script was run in.
#   scripts/run.sh [FILE.wav] [--seconds S] [--sine HZ] [--png FILE]
# RUN_JOBS: how many compilers run side by side (default: every core).
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD
# A path as the user gave it, from the folder they ran the script in.
from_here() {
  case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$here/$1" ;;
  esac
}
jobs=${RUN_JOBS:-$(nproc)}
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target VarnoluxStereo VarnoluxMono vst2host skinrender

plugin=build/release/deliverables/VarnoluxStereo/VarnoluxStereo.so
signal=()
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  signal+=(--wav "$(from_here "$1")")
  shift
fi
png=""
rest=()
while [ $# -gt 0 ]; do
  if [ "$1" = --png ]; then
    [ $# -ge 2 ] || { echo "run.sh: --png needs a file" >&2; exit 2; }
    png=$(from_here "$2")
    shift 2
  else
    rest+=("$1")
    shift
  fi
done
set -- "${rest[@]}"
args=(--seconds 2 "${signal[@]}")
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
    # A pitch as the editor shows it, a note name, with its MIDI note number; 0 is no pitch.
    if (name ~ /Pitch/ && $0 ~ /^[0-9]+ *$/) {
      note = $0 + 0
      split("C C# D D# E F F# G G# A A# B", names, " ")
      $0 = (note == 0 ? "–" : names[note % 12 + 1] (int(note / 12) - 1)) " (note " note ")"
    }
    value[channel] = value[channel] sprintf("  %-13s %s\n", name, $0)
    if (!(channel in seen)) { seen[channel] = 1; order[++count] = channel }
  }
  END { for (i = 1; i <= count; ++i) printf "%s:\n%s", order[i], value[order[i]] }'

# The editor on the same signal. A screenshot is always taken on a virtual display of its own, so that no
# window of the user's desktop lies over the editor.
editor=(build/release/tools/vst2host "$plugin" "${signal[@]}" --set 6=0.5 "$@" --editor)
if [ -z "${DISPLAY:-}" ] && [ -z "$png" ]; then
  png=$root/build/release/editor.png
fi
if [ -n "$png" ]; then
  echo "Opening the editor on a virtual display for a screenshot after 4 seconds of signal..."
  xvfb-run -a -s "-screen 0 1280x1024x24" "${editor[@]}" --seconds 4 --png "$png" | grep -E '^(editor|screenshot)' ||
    { echo "run.sh: the editor could not be shown" >&2; exit 1; }
else
  echo "Opening the editor; close its window to end."
  "${editor[@]}" | grep -E '^editor' || true
fi

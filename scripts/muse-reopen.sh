#!/usr/bin/env bash
# Reopens a MusE project that holds the stereo plug-in on its output track (its state chunk and all its
# control values, as MusE saves them) under a virtual display with a dummy JACK server, and logs every call
# MusE makes and what the analysis measures. The plug-in runs inside BUILD/tools/libvst2trace.so (BUILD:
# build/release by default), which feeds it silence, then 240 Hz on the left and 721 Hz on the right: the
# centre frequencies of both channels read about 481 Hz in M-S and 240 / 721 Hz in L-R.
#   scripts/muse-reopen.sh [--mode L-R|M-S] [--editor 0|1] [--control V] [--silence S] [--seconds S]
#                          [--build DIR] [--out DIR]
# --mode: the saved "Stereo Mode"; --editor 1: saved with the editor open; --control V: V (0 or 1) saved as
# MusE's own value of "Stereo Mode", as when MusE missed a change; --silence S (5 by default): seconds of
# silence first, as a stopped transport plays; --seconds: the length of each MusE session.
# Needs the Debian packages muse, jackd2, xvfb and xdotool, which nothing else installs (it says which are
# missing), and the release build's VarnoluxStereo, vst2host and vst2trace; not run by CI. For each session
# (saving, reopened) the call log is OUT/trace-SESSION.log, MusE's output OUT/muse-SESSION.log, the windows shown
# near its end OUT/windows-SESSION.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=M-S editor=1 control="" silence=5 seconds=15 build=build/release out=/tmp/muse-reopen
while [ $# -gt 0 ]; do
  case $1 in
  --mode) mode=$2 ;;
  --editor) editor=$2 ;;
  --control) control=$2 ;;
  --silence) silence=$2 ;;
  --seconds) seconds=$2 ;;
  --build) build=$2 ;;
  --out) out=$2 ;;
  *) sed -n 7,8p "$0" >&2; exit 2 ;;
  esac
  shift 2
done
# Nothing else installs these: each program with its Debian package.
missing=()
for needed in muse:muse jackd:jackd2 xvfb-run:xvfb xdotool:xdotool python3:python3; do
  command -v "${needed%%:*}" >/dev/null || missing+=("${needed#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "muse-reopen.sh: needs ${missing[*]}: apt-get install ${missing[*]}" >&2
  exit 1
fi
plugin=$PWD/$build/deliverables/VarnoluxStereo/VarnoluxStereo.so
tracer=$PWD/$build/tools/libvst2trace.so
for f in "$plugin" "$tracer" "$PWD/$build/tools/vst2host"; do
  [ -e "$f" ] || {
    echo "muse-reopen.sh: $f is missing: cmake --preset release && cmake --build --preset release" \
      "--target VarnoluxStereo vst2host vst2trace" >&2
    exit 1
  }
done
# Loaded into MusE, the sanitizer build waits for ever on the C library's locale lock while it loads.
if ldd "$plugin" | grep -q libasan; then
  echo "muse-reopen.sh: $plugin carries the sanitizers: build the release preset's VarnoluxStereo, vst2host, vst2trace" >&2
  exit 1
fi

rm -rf "$out"
mkdir -p "$out/home" "$out/vst"
# MusE knows the plug-in by its file's base name.
ln -s "$tracer" "$out/vst/VarnoluxStereo.so"

# The state as a host would have saved it: the mode set, a second of signal analysed, chunk and values read.
"$PWD/$build/tools/vst2host" "$plugin" --rate 48000 --text "21=$mode" --seconds 1 --chunk-out "$out/chunk.xml" \
  >"$out/params.txt"
python3 - "$out" "$editor" "$control" <<'EOF'
import base64, re, struct, sys, zlib
from xml.sax.saxutils import quoteattr
out, editor, control = sys.argv[1], sys.argv[2] == "1", sys.argv[3]
chunk = open(f"{out}/chunk.xml", "rb").read()
# MusE's own compressed form: a big-endian length, then zlib.
packed = base64.b64encode(struct.pack(">I", len(chunk)) + zlib.compress(chunk)).decode()
values, label = {}, ""
for line in open(f"{out}/params.txt"):
    if line.startswith("effect "):
        label = re.match(r'effect "(.*?)" vendor', line).group(1)
    m = re.match(r'param (\d+) "(.*)" = .* \(([-0-9.]+)\)$', line.rstrip("\n"))
    if m:
        values[int(m.group(1))] = (m.group(2), m.group(3))
# --control V saves another value for "Stereo Mode" than the chunk holds, as MusE does when it missed a change.
if control:
    values[21] = (values[21][0], control)
controls = "\n".join(f"        <control name={quoteattr(n)} val=\"{v}\" />" for _, (n, v) in sorted(values.items()))
# The JACK server's rate: another one stops the load at a question.
template = open("/usr/share/muse/templates/audio.med").read().replace("<sampleRate>44100<", "<sampleRate>48000<")
plugin = f"""      <plugin file="VarnoluxStereo" label={quoteattr(label)} channel="2">
        <customData>{packed}</customData>
{controls}
{"        <nativegui>1</nativegui>" if editor else ""}
        </plugin>
"""
song = template.replace("      <automation>0</automation>\n", "      <automation>0</automation>\n" + plugin, 1)
open(f"{out}/project.med", "w").write(song)
EOF

export HOME=$out/home XDG_CONFIG_HOME=$out/home/.config XDG_CACHE_HOME=$out/home/.cache
export LXVST_PATH=$out/vst VST_PATH=$out/vst LADSPA_PATH=$out/none DSSI_PATH=$out/none LV2_PATH=$out/none
export VST2TRACE_TARGET=$plugin VST2TRACE_SINES=240,721 VST2TRACE_SILENCE=$silence VST2TRACE_WATCH=${VST2TRACE_WATCH:-21,22,31}
export JACK_DEFAULT_SERVER=muse-reopen-$$ JACK_NO_AUDIO_RESERVATION=1
cp "$out/project.med" "$out/generated.med"

# Two sessions: the first loads the generated project and saves it from MusE (Ctrl+S), so that the second
# reopens the file exactly as MusE writes it.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  out=$0 seconds=$1
  jackd --no-realtime -d dummy -r 48000 -p 512 >"$out/jackd.log" 2>&1 &
  jack=$!
  sleep 1
  session() {
    VST2TRACE_LOG=$out/trace-$1.log timeout -s INT "$seconds" muse ${MUSE_FLAGS:-} -j -J -F "$out/project.med" \
      >"$out/muse-$1.log" 2>&1 &
    local muse=$!
    sleep $((seconds - 4))
    for w in $(xdotool search --onlyvisible --name ""); do xdotool getwindowname $w; done >"$out/windows-$1.txt" 2>&1
    if [ "$1" = saving ]; then
      main=$(xdotool search --onlyvisible --name "MusE Project" | head -1)
      xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
    fi
    wait $muse || true
  }
  session saving
  session reopened
  kill $jack 2>/dev/null || true
  wait $jack 2>/dev/null || true
' "$out" "$seconds"
for s in saving reopened; do
  echo "== $s"
  grep -E "setChunk|dispatcher 14 |setParameter 21 " "$out/trace-$s.log" || true
  grep measured "$out/trace-$s.log" | tail -2
done

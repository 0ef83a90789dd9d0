#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: when everything is present it does not call apt-get at all.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcairo2-dev libpng-dev zlib1g-dev librsvg2-dev
  libfontconfig-dev libfreetype-dev fonts-dejavu-core
  libxerces-c-dev libtinyxml2-dev
  angelscript-dev antlr3 libantlr3c-dev
  libeigen3-dev libsamplerate0-dev libutfcpp-dev libboost-dev libtag1-dev
  libglew-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0
  libssl-dev libcpp-httplib-dev
  libx11-dev libxext-dev libxrender-dev libxcursor-dev libxrandr-dev libxfixes-dev libxtst-dev
  xvfb xauth x11-utils
  juce-modules-source-data fst-dev libfftw3-dev
  zenity
  # Real plug-ins for the hosting tests: DPF, Zam and LSP as VST 2, Zam as VST 3.
  lsp-plugins-vst dpf-plugins-vst zam-plugins
  clang libclang-rt-14-dev lld clang-format-14
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "install-deps: all packages present"
fi

# Locale tests need a decimal-comma locale next to the C locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi

#!/usr/bin/env bash
# Installs the dependencies and builds the release configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
echo "run.sh: built the framework libraries in build/release."
echo "run.sh: the plug-in deliverables do not exist yet, so there is no main job to run."

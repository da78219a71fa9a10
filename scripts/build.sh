#!/usr/bin/env bash
# Configures and builds both configurations (the presets of CMakePresets.json):
#   build/win     the product for 64-bit Windows (mingw-w64), tests run under Wine
#   build/native  the host-free scene library with ASan and UBSan, and the
#                 mesh export's thread pool with TSan (its stress program)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${KOV_JOBS:-$(nproc)}"
cd "$root"

for preset in win native; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
done

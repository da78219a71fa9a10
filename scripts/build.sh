#!/usr/bin/env bash
# Configures and builds both configurations:
#   build/win     the product for 64-bit Windows (mingw-w64), tests run under Wine
#   build/native  the host-free scene library with ASan and UBSan
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${KOV_JOBS:-$(nproc)}"

cmake -S "$root" -B "$root/build/win" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake"
cmake --build "$root/build/win" -j "$jobs"

cmake -S "$root" -B "$root/build/native" -G Ninja -DKOV_SANITIZE=ON
cmake --build "$root/build/native" -j "$jobs"

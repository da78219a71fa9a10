#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine; does
# nothing when everything is present.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# clang and libclang-rt-14-dev (libFuzzer): the fuzz target that scripts/test.sh runs.
for pkg in g++ g++-mingw-w64-x86-64-posix wine64 xvfb xauth cmake ninja-build googletest clang libclang-rt-14-dev; do
  have_pkg "$pkg" || need+=("$pkg")
done

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${need[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${need[@]}"

#!/usr/bin/env bash
# Sets up the machine, builds both configurations and runs every test:
# natively with sanitizers, then under Wine inside a virtual X display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${KOV_JOBS:-$(nproc)}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

status=0
echo "== native tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
(cd "$root/build/native" && ctest --output-on-failure -j "$jobs") || status=1

echo "== Windows tests under Wine"
(cd "$root/build/win" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs") || status=1

exit $status

#!/usr/bin/env bash
# Saves a picture of the open options dialog: runs the dialog test of one
# host release in a virtual display, keeps the dialog open for a moment
# (KOV_DIALOG_HOLD_SECONDS) and grabs the screen with ImageMagick's import.
#
# Usage: standins/tools/dialog-screenshot.sh BUILD_DIR [RELEASE] [OUT.png]
#   BUILD_DIR  a Windows build folder with the tests built (options_dialog_*)
#   RELEASE    2019, 2020, 2021 or 2022 (default 2022)
#   OUT.png    default: options-dialog-RELEASE.png in the current folder
set -euo pipefail
build="$(realpath "${1:?usage: $0 BUILD_DIR [RELEASE] [OUT.png]}")"
release="${2:-2022}"
out="$(realpath -m "${3:-options-dialog-$release.png}")"
exe="$build/bin/options_dialog_$release.exe"
[ -f "$exe" ] || { echo "missing $exe: build target options_dialog_$release first" >&2; exit 1; }
command -v import >/dev/null || { echo "needs ImageMagick's import (apt-get install imagemagick)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (apt-get install xvfb xauth)" >&2; exit 1; }

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
export KOV_DIALOG_HOLD_SECONDS=5 BUILD="$build" EXE="$exe" OUT="$out" LOG="$log"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  "$BUILD/wine-server.sh" start >/dev/null 2>&1 || true
  (cd "$BUILD/bin" && "$BUILD/wine-run.sh" "$EXE" --gtest_filter="*OkTakes*" >"$LOG" 2>&1) &
  test=$!
  for _ in $(seq 600); do
    grep -q "options dialog open" "$LOG" && break
    kill -0 $test 2>/dev/null || break
    sleep 0.1
  done
  if grep -q "options dialog open" "$LOG"; then
    sleep 1
    import -window root "$OUT"
  fi
  wait $test || true
  "$BUILD/wine-server.sh" stop >/dev/null 2>&1 || true
'
if [ -f "$out" ]; then
  echo "saved $out"
else
  echo "the dialog did not open; test output:" >&2
  cat "$log" >&2
  exit 1
fi

#!/usr/bin/env bash
# Saves a picture of the open options dialog: runs the dialog test of one
# host release in a virtual display of its own and in a Wine prefix of its
# own, keeps the dialog open for a moment (KOV_DIALOG_HOLD_SECONDS), takes
# the display's frame buffer (Xvfb -fbdir) once it has held still for a
# second and writes it, cut to the dialog, as a PNG. A capture of a single
# colour (nothing drawn) is an error.
#
# Usage: standins/tools/dialog-screenshot.sh BUILD_DIR [RELEASE] [OUT.png]
#   BUILD_DIR  a Windows build folder with the tests built (options_dialog_*)
#   RELEASE    a release of cmake/Releases.cmake (default: the newest)
#   OUT.png    default: options-dialog-RELEASE.png in the current folder
set -euo pipefail
build="$(realpath "${1:?usage: $0 BUILD_DIR [RELEASE] [OUT.png]}")"
release="${2:-$(cmake -P "$(dirname "$0")/../../cmake/Releases.cmake")}"
out="$(realpath -m "${3:-options-dialog-$release.png}")"
exe="$build/bin/options_dialog_$release.exe"
[ -f "$exe" ] || { echo "missing $exe: build target options_dialog_$release first" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (apt-get install xvfb xauth)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "needs python3" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/fb"

# frame.py FRAME [OUT.png]: exits 0 when the frame buffer (an XWD image of
# 32-bit pixels) shows anything but one colour; with OUT.png, writes the
# pixels that differ from the top left one (the empty screen around the
# dialog) as an RGB PNG.
cat >"$work/frame.py" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header_size, width, height = fields[0], fields[4], fields[5]
byte_order, bits_per_pixel, line_bytes, colours = fields[7], fields[11], fields[12], fields[19]
if bits_per_pixel != 32:
    sys.exit("frame buffer of %d bits a pixel, not 32" % bits_per_pixel)
start = header_size + 12 * colours
def pixel(x, y):
    at = start + y * line_bytes + 4 * x
    b0, b1, b2, b3 = data[at:at + 4]
    return (b2, b1, b0) if byte_order == 0 else (b1, b2, b3)
background = pixel(0, 0)
left, top, right, bottom = width, height, -1, -1
for y in range(height):
    row = data[start + y * line_bytes:start + y * line_bytes + 4 * width]
    if row == row[:4] * width and pixel(0, y) == background:
        continue
    for x in range(width):
        if pixel(x, y) != background:
            left, right = min(left, x), max(right, x)
            top, bottom = min(top, y), max(bottom, y)
if right < 0:
    sys.exit("blank capture: every pixel is %02x%02x%02x" % background)
if len(sys.argv) < 3:
    sys.exit(0)
rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(left, right + 1))
                for y in range(top, bottom + 1))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
header = struct.pack(">IIBBBBB", right - left + 1, bottom - top + 1, 8, 2, 0, 0, 0)
open(sys.argv[2], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                              chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
PY

# The build's scripts run Wine in this prefix instead of the build's: a
# wineserver of the build's prefix, started on another display by a test
# run, could not draw this dialog here.
export KOV_WINEPREFIX="$work/prefix"
export KOV_DIALOG_HOLD_SECONDS=5 BUILD="$build" EXE="$exe" WORK="$work"
xvfb-run -a -s "-screen 0 800x600x24 -nocursor -fbdir $work/fb" bash -c '
  "$BUILD/wine-server.sh" start || exit 1
  (cd "$BUILD/bin" && "$BUILD/wine-run.sh" "$EXE" --gtest_filter="*OkTakes*" >"$WORK/log" 2>&1) &
  test=$!
  # The test tells of the open dialog only when it has ended (wine-run.sh
  # passes the output on at the end), so the frame is taken once it is
  # drawn and has stayed the same for a second.
  still=0
  while kill -0 $test 2>/dev/null; do
    sleep 0.25
    cp "$WORK/fb/Xvfb_screen0" "$WORK/now.xwd"
    if python3 "$WORK/frame.py" "$WORK/now.xwd" 2>/dev/null && cmp -s "$WORK/now.xwd" "$WORK/last.xwd"; then
      still=$((still + 1))
    else
      still=0
    fi
    mv "$WORK/now.xwd" "$WORK/last.xwd"
    if [ $still -ge 4 ]; then
      cp "$WORK/last.xwd" "$WORK/screen.xwd"
      break
    fi
  done
  wait $test || true
  "$BUILD/wine-server.sh" stop
'
if ! grep -q "options dialog open" "$work/log" 2>/dev/null || [ ! -f "$work/screen.xwd" ]; then
  echo "the dialog did not open, or was not drawn while it was held; test output:" >&2
  cat "$work/log" >&2 || true
  exit 1
fi
python3 "$work/frame.py" "$work/screen.xwd" "$work/shot.png"
mv "$work/shot.png" "$out"
echo "saved $out"

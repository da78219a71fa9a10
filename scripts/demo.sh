#!/usr/bin/env bash
# The demo: sets up the machine, builds the Windows configuration, starts
# the stand-in Tessaro renderer and runs the stand-in 3ds Max host of the
# newest release (cmake/Releases.cmake) with the built
# ZEVExportR<release>.dle, which "Export"s the host's sample scene (a few
# nodes in a hierarchy, one of them moving; a textured floor with two
# sub-materials, one a bitmap and one a procedural map that is baked; a
# photometric light; a sky light with an image, which every camera shows; a
# camera; a spline) to a Zev file and "Render"s it into the running
# renderer. The results land in out/demo/.
#
# KOV_DEMO_BUILD names the build folder (default build/win, the one
# scripts/build.sh and scripts/test.sh use).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KOV_DEMO_BUILD:-$root/build/win}"
out="$root/out/demo"
jobs="${KOV_JOBS:-$(nproc)}"

# A Linux path as the Windows programs under Wine see it.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

bash "$root/scripts/setup.sh"
release="$(cmake -P "$root/cmake/Releases.cmake")"
plugin="ZEVExportR$release.dle"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake"
fi
cmake --build "$build" -j "$jobs" --target "ZEVExportR$release" "kovmaxhost_$release" kovtessaro_standin kovtessarolive6_64

rm -rf "$out"
mkdir -p "$out/renderer"
# The images the sample scene names (the floor's bitmap, the sky light's
# image) by relative names, which the host resolves against its current
# folder: the host runs in out/demo, beside them.
cp "$root/standins/host/sample/wood.png" "$root/standins/host/sample/sky.hdr" "$out/"
# The plug-in's options: general curves on, so that the spline is exported.
printf '[Curves]\r\nGeneralCurves=1\r\n' >"$out/tessaroexport7.ini"
"$build/wine-server.sh" start
renderer_pid=""
cleanup() {
  : >"$out/renderer/stop"
  if [ -n "$renderer_pid" ]; then wait "$renderer_pid" 2>/dev/null || true; fi
  "$build/wine-server.sh" stop
}
trap cleanup EXIT

# The stand-in renderer: listens on a free loopback port and announces
# itself in its folder, where the stand-in live library finds it.
export KOV_STANDIN_DIR="$(winpath "$out/renderer")"
"$build/wine-run.sh" "$build/bin/tessaro/kovtessaro_standin.exe" --port 0 --lifetime-ms 120000 \
  >"$out/renderer/renderer.log" &
renderer_pid=$!
for _ in $(seq 1 60); do
  ls "$out/renderer"/ready-*.txt >/dev/null 2>&1 && break
  sleep 0.5
done
ls "$out/renderer"/ready-*.txt >/dev/null 2>&1 || { echo "demo: the stand-in renderer did not start" >&2; exit 1; }

# The host: loads the plug-in, starts it, and runs "Export" (the save dialog
# answered with out/demo/sample.zev) and "Render" from the "Tessaro" menu.
# --tessaro makes the host process see the stand-in as the installed Tessaro.
echo "== stand-in host with $plugin"
(cd "$out" && xvfb-run -a "$build/wine-run.sh" "$build/bin/kovmaxhost_$release.exe" "$(winpath "$build/bin/$plugin")" \
  --config "$(winpath "$out")" --tessaro "$(winpath "$build/bin/tessaro")" \
  --save "$(winpath "$out/sample.zev")" Export Render) | tee "$out/host.log"

received=$(ls "$out/renderer"/received-*.zev 2>/dev/null | head -n 1 || true)
# The outline of a scene text: its blocks, flags and animations, the
# cameras, the light shaders and the textures.
outline() {
  grep -a -E '^(#print|#error|version|group|object|geometry|material|animation|flags|camera|surface) |^"texture" ' "$1" |
    sed 's/^/    /'
}
echo
echo "== results in out/demo/"
echo "Export: $out/sample.zev ($(wc -c <"$out/sample.zev") bytes), the Zev scene file; its outline:"
outline "$out/sample.zev"
if [ -n "$received" ]; then
  echo "Render: $received ($(wc -c <"$received") bytes), what the stand-in renderer received; its outline:"
  outline "$received"
else
  echo "Render: the stand-in renderer received nothing" >&2
  exit 1
fi
echo "Host output: $out/host.log"

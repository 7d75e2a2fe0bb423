#!/usr/bin/env bash
# Takes screenshots of the windows under a virtual display, for a person to
# look at. Installs what it needs, builds, and writes PNG files to
# screenshots/ (ignored by git).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/debug-asan}"
OUT="${1:-$ROOT/screenshots}"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/apt-install.sh" xvfb xauth openbox

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON >/dev/null
cmake --build "$BUILD" --target tornel_screenshots paquel_screenshots
mkdir -p "$OUT"
# A window manager draws the title bars, so the screen shots show captions as
# users read them.
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    openbox >/dev/null 2>&1 & wm=$!
    sleep 1
    "$1/tornel/window/tornel_screenshots" "$2"
    "$1/paquel/shell/paquel_screenshots" "$2"
    kill $wm' _ "$BUILD" "$OUT"
echo "Screenshots in $OUT"

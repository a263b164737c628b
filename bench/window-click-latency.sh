#!/usr/bin/env bash
# Click-to-redraw time of the keyboard window: from the mouse event reaching
# the window to the end of the redraw it caused, for every press and release,
# under a virtual X server with clicks from xdotool.
#   bench/window-click-latency.sh [BUILD] [CLICKS]
# BUILD is a Release build folder (build/release by default) with the window
# programs built; the real keyboard (tavrini-window) is used when it is there,
# else the demo keyboard of the window's tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/release}
export TAVRINI_BENCH_CLICKS=${2:-200}
# Each click is held for 80 ms, about as long as a quick tap lasts.
export TAVRINI_CLICK_HOLD=${TAVRINI_CLICK_HOLD:-0.08}
out=$(mktemp -d)
trap '[ -n "${TAVRINI_BENCH_KEEP:-}" ] && cp "$out/window-click-timings.txt" "$TAVRINI_BENCH_KEEP"; rm -rf "$out"' EXIT
if [ -x "$build/tools/window/tavrini-window" ]; then
  export TAVRINI_BUNDLE="$build/bundle"
  "$root/tests/tools/window/gui_test.sh" bench-letters "$build/tools/window/tavrini-window" "$out" >/dev/null
else
  "$root/tests/tools/window/gui_test.sh" bench-demo "$build/tests/tools/window/window-demo-keyboard" "$out" >/dev/null
fi
sort -n "$out/window-click-timings.txt" | awk '
  { v[NR] = $1 }
  END {
    if (NR == 0) { print "no clicks timed"; exit 1 }
    i50 = int(NR * 0.50 + 0.999); i95 = int(NR * 0.95 + 0.999)
    printf "clicks timed: %d  median: %.1f ms  p95: %.1f ms  max: %.1f ms\n", NR, v[i50], v[i95], v[NR]
  }'

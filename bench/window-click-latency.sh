#!/usr/bin/env bash
# Click-to-redraw time of the keyboard window: from the mouse event reaching
# the window to the frame with the redraw it caused on the window's surface,
# for every press and release that changed the keyboard, under a virtual X
# server with clicks from xdotool; with where the time went.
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
# Each line: total, event to redraw request, wait for the frame clock, drawing,
# rest of the frame (rendering and the copy to the screen); ms.
timings="$out/window-click-timings.txt"
[ -s "$timings" ] || { echo "no clicks timed"; exit 1; }
# stats COLUMN: count, median, p95 and maximum of one column (nearest rank).
stats() {
  cut -f"$1" "$timings" | sort -g | awk '
    { v[NR] = $1 }
    END { i50 = int(NR * 0.50 + 0.999); i95 = int(NR * 0.95 + 0.999); print NR, v[i50], v[i95], v[NR] }'
}
read -r count median p95 max < <(stats 1)
printf "clicks timed: %d  median: %.1f ms  p95: %.1f ms  max: %.1f ms\n" "$count" "$median" "$p95" "$max"
column=2
for stage in "event to redraw request" "waiting for the frame clock" "drawing" "rendering and copy to the screen"; do
  read -r _ median p95 _ < <(stats $column)
  printf "  %-34s median %5.2f ms  p95 %5.2f ms\n" "$stage" "$median" "$p95"
  column=$((column + 1))
done

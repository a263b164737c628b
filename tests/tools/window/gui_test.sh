#!/usr/bin/env bash
# The desktop window under a virtual X server.
#   gui_test.sh demo|letters|ninekey|landscape|sound|held|display PROGRAM OUTDIR
# Runs gui_session.sh inside xvfb-run; a screenshot of the window lands in
# OUTDIR. xvfb-run -a can lose the race for a display number to another run
# starting at the same moment, so a session whose display never came up is
# tried again.
set -uo pipefail
mode=$1 program=$2 out=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$out"
case "$mode" in
  letters | ninekey | landscape | sound | held | display | bench-letters)
    if [ ! -f "${TAVRINI_BUNDLE:-}/assets.zip" ]; then
      echo "SKIP: no assets.zip in the bundle (build the dicts target)"
      exit 77
    fi
    ;;
esac
for attempt in 1 2 3; do
  work=$(mktemp -d)
  timeout 200 xvfb-run -a -s "-screen 0 700x760x24" "$here/gui_session.sh" "$mode" "$program" "$out" "$work"
  status=$?
  # No mark from the session: Xvfb itself did not start.
  [ -f "$work/started" ] || status=75
  if [ $status -ne 75 ]; then
    [ $status -eq 0 ] || { echo "--- program's standard error:"; cat "$work/stderr" 2>/dev/null | grep -v -E '^(Suppressions|  count|  *[0-9]+ +[0-9]+ |-----)' | tail -20; }
    rm -rf "$work"
    exit $status
  fi
  echo "display did not come up (attempt $attempt); trying again"
  rm -rf "$work"
  sleep 2
done
exit 1

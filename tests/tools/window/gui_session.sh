#!/usr/bin/env bash
# One GUI session inside a virtual X server (see gui_test.sh): starts the
# window program, clicks texts that the program lists in its --describe file,
# and checks the text field's content through its --text-file. Every wait is
# bounded; a click that drew nothing is tried again. Exit 75 means the
# display never came up.
set -uo pipefail
mode=$1 program=$2 out=$3 work=$4
export GTK_A11Y=none GSK_RENDERER=cairo NO_AT_BRIDGE=1
touch "$work/started"
export TAVRINI_HOME="$work/home"
mkdir -p "$TAVRINI_HOME"
pid=
wid=

fail() {
  echo "FAIL: $*"
  [ -f "$work/describe" ] && { echo "--- the window showed:"; cut -f1,6 "$work/describe" | tr '\n' ' ' | head -c 2000; echo; }
  [ -f "$work/text" ] && echo "--- text field: '$(cat "$work/text")'"
  import -window "${wid:-root}" "$out/window-$mode-failed.png" 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${holder:-}" ] && kill "$holder" 2>/dev/null
  exit 1
}

# wait_until SECONDS COMMAND...: true once COMMAND succeeds, false after SECONDS.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

draws() { head -1 "$work/describe" 2>/dev/null | cut -f4; }
text_is() { [ "$(cat "$work/text" 2>/dev/null)" = "$1" ]; }
shows() { cut -f6 "$work/describe" 2>/dev/null | grep -qxF -- "$1"; }
has_more_draws() { local now; now=$(draws); [ -n "$now" ] && [ "$now" -gt "$1" ]; }

# Where TEXT is shown (the first view showing exactly it, else ignoring case),
# as "X Y" in the window's coordinates; KIND (button, label, or control for
# the window's own buttons) narrows it.
position() {
  awk -F'\t' -v want="$1" -v kind="${2:-}" '
    NR == 1 { ax = $2; ay = $3; next }
    kind != "" && $1 != kind { next }
    { x = $2 + $4 / 2; y = $3 + $5 / 2; if ($1 != "control") { x += ax; y += ay } }
    $6 == want && !exact { exact = sprintf("%d %d", x, y) }
    tolower($6) == tolower(want) && !loose { loose = sprintf("%d %d", x, y) }
    END { if (exact) print exact; else if (loose) print loose; else exit 1 }' "$work/describe"
}
# The keyboard's size in points is W by H.
tree_size_is() { [ "$(head -1 "$work/describe" 2>/dev/null | cut -f5,6)" = "$1	$2" ]; }

# Clicks at window coordinates X Y and waits for a redraw; tries three times.
click_at() {
  local before
  for try in 1 2 3; do
    before=$(draws)
    if [ -n "${TAVRINI_CLICK_HOLD:-}" ]; then
      # As a finger would: down, a moment, up.
      xdotool mousemove --window "$wid" "$1" "$2" mousedown 1 sleep "$TAVRINI_CLICK_HOLD" mouseup 1
    else
      xdotool mousemove --window "$wid" "$1" "$2" click 1
    fi
    if wait_until 3 has_more_draws "${before:-0}"; then
      sleep 0.05
      return 0
    fi
  done
  return 1
}

click_text() {
  local where
  wait_until 5 position "$1" "${2:-}" >/dev/null || fail "'$1' is not shown"
  where=$(position "$1" "${2:-}")
  click_at $where || fail "a click on '$1' drew nothing"
}

# For a click that takes the keyboard away, so no redraw follows.
click_text_once() {
  local where
  where=$(position "$1") || fail "'$1' is not shown"
  xdotool mousemove --window "$wid" $where click 1
  sleep 0.5
}

start() {  # NAME [OPTION...]
  local name=$1
  shift
  rm -f "$work/describe" "$work/text" "$work/timings-$name"
  "$program" --describe "$work/describe" --text-file "$work/text" --timings "$work/timings-$name" "$@" 2>>"$work/stderr" &
  pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tavrini$' 2>/dev/null | head -1)
  if [ -z "$wid" ]; then
    if grep -q "no display" "$work/stderr" 2>/dev/null; then exit 75; fi
    fail "the window did not open"
  fi
  wait_until 10 test -s "$work/describe" || fail "the window drew nothing"
}

# Ends the window with a signal (TERM unless SIGNAL is given): it closes as by
# its close button and then ends by the signal. (Not INT: a
# program that a script starts in the background ignores it, and so does the
# window, as programs do with a signal they were started to ignore.)
stop() {  # NAME [SIGNAL]
  local signal=${2:-TERM} status
  kill -"$signal" "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?
  pid= wid=
  [ -f "$work/timings-$1" ] && cat "$work/timings-$1" >>"$out/window-click-timings.txt"
  # A shell reports 128 + the number for a program the signal ended: the
  # timings, written as the window closes, tell an orderly end from a kill.
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal ended the window with status $status"
  [ "$1" = app ] || [ -f "$work/timings-$1" ] || fail "SIG$signal killed the window: it did not close"
}

# Another process holds the installation lock (an exclusive flock on the
# Documents folder) until let_go_install_lock.
holder=
hold_install_lock() {
  rm -f "$work/held"
  python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.flock(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(120)' "$TAVRINI_HOME" "$work/held" &
  holder=$!
  wait_until 10 test -f "$work/held" || fail "the installation lock could not be held"
}
let_go_install_lock() {
  [ -n "$holder" ] || return 0
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  holder=
}

# Clicks in the text field, near its top left corner.
click_text_field() {
  xdotool mousemove --window "$wid" 20 20 click 1
  sleep 0.2
}

# The preferences the keyboard starts with: keyboard type, input mode and,
# optionally, the key sound (true or false) and the home they are beside.
preferences() {
  local file="${4:-$TAVRINI_HOME}.defaults.plist"
  cat >"$file" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>KeyboardType</key><integer>$1</integer>
<key>InputMode</key><integer>$2</integer>
<key>KeySoundState</key><${3:-false}/>
</dict></plist>
PLIST
}

# The window's sound device, through a home of its own: "file" is a device
# that writes what it plays to $work/played.raw; "missing" names a sound card
# that is not there, and the sound library says so on standard error at every
# try to open it.
sound_device() {
  export HOME="$work/audio-home"
  mkdir -p "$HOME"
  rm -f "$work/played.raw"
  case "$1" in
    file) printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' "$work/played.raw" ;;
    missing) printf 'pcm.!default { type hw; card "Missing" }\n' ;;
  esac >"$HOME/.asoundrc"
}
# A thread of process PID other than its main thread is in a write.
thread_writes() {
  local task
  for task in /proc/"$1"/task/*; do
    [ "${task##*/}" != "$1" ] && [ "$(cut -d' ' -f1 "$task/syscall" 2>/dev/null)" = 1 ] && return 0
  done
  return 1
}
# Something other than silence reached the sound device.
played_sound() { [ -s "$work/played.raw" ] && [ -n "$(tr -d '\000' <"$work/played.raw" | head -c 16)" ]; }

type_and_pick() {  # keys..., then the candidate 你好
  for key in "$@"; do click_text "$key"; done
  wait_until 10 shows "你好" || fail "no candidate 你好 after $*"
  click_text "你好" button
  wait_until 10 text_is "你好" || fail "the text field does not hold 你好 after picking it"
}

# Like type_and_pick, for any content the field already has.
type_and_pick_again() {
  local before
  before=$(cat "$work/text" 2>/dev/null)
  for key in "$@"; do click_text "$key"; done
  wait_until 10 shows "你好" || fail "no candidate 你好 after $*"
  click_text "你好" button
  wait_until 10 text_is "$before你好" || fail "the text field does not end in 你好"
}

rm -f "$out/window-click-timings.txt"
case "$mode" in
  app)
    "$program" 2>"$work/stderr" &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^TavriniIME$' 2>/dev/null | head -1)
    if [ -z "$wid" ]; then
      if grep -q "no display" "$work/stderr" 2>/dev/null; then exit 75; fi
      fail "the app's window did not open"
    fi
    wait_until 10 test -s "$TAVRINI_HOME/TavriniIME/usage.log" || fail "the app did not start its reporter"
    sleep 0.5
    import -window "$wid" "$out/window-app.png"
    stop app
    ;;
  demo)
    start demo
    click_text "你"
    click_text "好"
    wait_until 5 text_is "你好" || fail "typing did not reach the text field"
    click_text "⌫"
    wait_until 5 text_is "你" || fail "backspace did not delete one character"
    # Text goes in at the cursor, not at the end.
    xdotool key --window "$wid" ctrl+Home
    click_text "好"
    wait_until 5 text_is "好你" || fail "text did not go in at the cursor"
    # Dismissed, the keyboard takes no clicks until the text field is clicked.
    click_text_once "hide"
    xdotool mousemove --window "$wid" 100 300 click 1
    sleep 0.3
    text_is "好你" || fail "a hidden keyboard still typed"
    click_text_field
    xdotool key --window "$wid" ctrl+End
    click_text "好"
    wait_until 5 text_is "好你好" || fail "the keyboard did not come back when the text field was clicked"
    # While the keyboard is there, the button that brings it back is not.
    position "⌨ 岚木输入法" control >/dev/null && fail "the show button is there beside the keyboard"
    # The next keyboard is none; the button in its place brings this one back.
    click_text_once "next"
    wait_until 5 position "⌨ 岚木输入法" control >/dev/null || fail "no show button after the next-keyboard key"
    import -window "$wid" "$out/window-demo-away.png"
    click_text "⌨ 岚木输入法" control
    click_text "⌫"
    wait_until 5 text_is "好你" || fail "the keyboard did not come back from the next-keyboard switch"
    # After dismissal too, the button brings the keyboard back.
    click_text_once "hide"
    wait_until 5 position "⌨ 岚木输入法" control >/dev/null || fail "no show button after dismissal"
    click_text "⌨ 岚木输入法" control
    click_text "好"
    wait_until 5 text_is "好你好" || fail "the show button did not bring the dismissed keyboard back"
    # Latin letters in the text field are in the keyboard's sans family, not GTK's default.
    field_font=$(awk -F'\t' '$1 == "field" { print $6 }' "$work/describe")
    [ "$field_font" = "Noto Sans CJK SC" ] || fail "the text field shows Latin text in '$field_font'"
    # Latin text beside Chinese, for the screenshot.
    xdotool type --window "$wid" " Tavrini 0.1"
    wait_until 5 text_is "好你好 Tavrini 0.1" || fail "typing on the desktop's keyboard did not reach the text field"
    import -window "$wid" "$out/window-demo.png"
    stop demo HUP
    ;;
  bench-demo)
    # Clicks for the click-to-redraw figure: "你" then "⌫", over and over.
    start bench-demo
    for ((i = 0; i < ${TAVRINI_BENCH_CLICKS:-100}; i += 2)); do
      click_text "你"
      click_text "⌫"
    done
    stop bench-demo HUP
    ;;
  bench-letters)
    # Typing and picking "你好" on the letter keyboard, over and over.
    preferences 1 1
    start bench-letters
    for ((i = 0; i < ${TAVRINI_BENCH_CLICKS:-100}; i += 6)); do
      type_and_pick_again n i h a o
    done
    stop bench-letters
    ;;
  letters)
    # With a home of its own, which wins over $TAVRINI_HOME: the keyboard
    # starts on the letter keyboard set there and installs its dictionaries there.
    preferences 1 1 false "$work/letters-home"
    start letters --home "$work/letters-home"
    type_and_pick n i h a o
    [ -d "$work/letters-home/assets/dict" ] || fail "--home did not take the dictionaries into its folder"
    import -window "$wid" "$out/window-letters.png"
    stop letters HUP
    ;;
  ninekey)
    preferences 0 1
    start ninekey
    type_and_pick 6 4 4 2 6
    import -window "$wid" "$out/window-ninekey.png"
    stop ninekey HUP
    ;;
  landscape)
    # Turned with the button beside the text field, typed on, turned back with Ctrl+R.
    preferences 1 1
    start landscape
    tree_size_is 320 251 || fail "the keyboard does not start in portrait"
    click_text "旋转" control
    wait_until 5 tree_size_is 480 197 || fail "the rotate button did not turn the keyboard to 480 by 197"
    type_and_pick n i h a o
    import -window "$wid" "$out/window-landscape-letters.png"
    xdotool key --window "$wid" ctrl+r
    wait_until 5 tree_size_is 320 251 || fail "Ctrl+R did not turn the keyboard back to 320 by 251"
    type_and_pick_again n i h a o
    stop landscape
    # Started on its side, on the nine-key pad.
    preferences 0 1
    start ninekey-landscape --landscape
    wait_until 5 tree_size_is 480 197 || fail "--landscape did not start the keyboard at 480 by 197"
    type_and_pick 6 4 4 2 6
    import -window "$wid" "$out/window-landscape-ninekey.png"
    stop ninekey-landscape
    ;;
  sound)
    # A click with the key sound on reaches the sound device; with it off nothing does.
    sound_device file
    preferences 1 1 false
    start sound-off
    click_text n
    sleep 1
    played_sound && fail "a click was played with the key sound off"
    stop sound-off
    preferences 1 1 true
    start sound-on
    click_text n
    wait_until 20 played_sound || fail "no click reached the sound device with the key sound on"
    stop sound-on
    # Without a device the window types on, silently: it tries once, says so
    # in one line, and leaves the device alone at the later clicks.
    sound_device missing
    : >"$work/stderr"
    start sound-missing
    type_and_pick n i h a o
    played_sound && fail "a missing device played"
    [ "$(grep -c "key clicks are silent" "$work/stderr")" = 1 ] || fail "the window did not say once that clicks are silent"
    tries=$(grep -c "Cannot get card index" "$work/stderr")
    [ "$tries" = 1 ] || fail "the window tried the missing device $tries times"
    stop sound-missing
    # Its standard error full and never read: the line that says the clicks
    # are silent (and the sound library's) waits for room after a signal no
    # longer than any other write, and SIGTERM still ends the window.
    rm -f "$work/describe" "$work/window.pid" "$work/ended"
    python3 - "$work" "$program" --describe "$work/describe" <<'PY' &
import fcntl, os, sys
work = sys.argv[1]
read_end, write_end = os.pipe()
fcntl.fcntl(write_end, 1031, 4096)  # F_SETPIPE_SZ: a page
os.set_blocking(write_end, False)
for size in (4096, 1):
    try:
        while True:
            os.write(write_end, b"x" * size)
    except BlockingIOError:
        pass
os.set_blocking(write_end, True)
child = os.fork()
if child == 0:
    os.dup2(write_end, 2)
    os.execv(sys.argv[2], sys.argv[2:])
os.close(write_end)
with open(work + "/window.pid", "w") as out:
    out.write(str(child))
_, status = os.waitpid(child, 0)
with open(work + "/ended", "w") as out:
    out.write(str(os.waitstatus_to_exitcode(status)))
PY
    wait_until 10 test -s "$work/window.pid" || fail "the window with a full standard error did not start"
    pid=$(cat "$work/window.pid")
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tavrini$' 2>/dev/null | head -1)
    wait_until 10 test -s "$work/describe" || fail "the window with a full standard error drew nothing"
    click_text n
    wait_until 10 thread_writes "$pid" || fail "no thread of the window waited to write on its full standard error"
    kill -TERM "$pid"
    wait_until 30 test -s "$work/ended" || { kill -KILL "$pid"; fail "SIGTERM did not end the window whose standard error is full"; }
    [ "$(cat "$work/ended")" = -15 ] || fail "the window whose standard error is full ended with $(cat "$work/ended")"
    pid= wid=
    ;;
  held)
    # A pick made while another process holds the installation lock (an
    # installer stopped half way) keeps its count. A signal ends the window
    # as its close button does, so the count gets the engine's last wait:
    # told lost when the holder holds on, written when it lets go meanwhile
    # (a second signal in that wait changes nothing).
    preferences 0 1
    for round in hold let-go; do
      start "held-$round"
      hold_install_lock
      type_and_pick 6 4 4 2 6
      lost=$(grep -c "lost" "$work/stderr")
      if [ "$round" = hold ]; then
        stop "held-$round" HUP
        grep -q "1 pick .*lost" "$work/stderr" || fail "the kept pick was not told lost"
      else
        kill -TERM "$pid"
        sleep 0.3
        let_go_install_lock
        stop "held-$round"
        [ "$(grep -c "lost" "$work/stderr")" = "$lost" ] || fail "the kept pick was lost though the lock was let go"
      fi
      let_go_install_lock
    done
    ;;
  display)
    # The X server goes away while a pick is kept behind the held
    # installation lock: the window ends in order, as when it is closed (its
    # timings written, the pick told lost), and exits with status 1. A server
    # of its own, which the session can end.
    preferences 0 1
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 700x760x24 3>"$work/display" 2>/dev/null &
    server=$!
    wait_until 10 test -s "$work/display" || fail "a second X server did not start"
    export DISPLAY=":$(head -1 "$work/display")"
    start display
    hold_install_lock
    type_and_pick 6 4 4 2 6
    kill "$server"
    wait "$server" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    pid= wid=
    [ "$status" -eq 1 ] || fail "the window ended with status $status when its display went"
    grep -q "lost the connection to the display" "$work/stderr" || fail "the window did not say its display went"
    grep -q "1 pick .*lost" "$work/stderr" || fail "the kept pick was not told lost"
    [ -f "$work/timings-display" ] || fail "the window did not close in order"
    let_go_install_lock
    ;;
esac
echo "PASS: $mode"

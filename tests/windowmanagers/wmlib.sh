# The same short checks of the clock window under one real window manager
# after another, each on a display of its own: every start maps the clock,
# where it was; its taskbar entry follows the tray icon; the place saved is
# the place on the screen; a drag through the window manager is saved;
# Minimize iconifies and a second start brings it back, as it does a clock
# that something unmapped; OnTop keeps it
# above. Each check counts its starts, so that a failure shows how often
# (the line starting "matrix:"). LOAD=n runs n busy loops meanwhile and
# STARTS=n sets the number of starts in a row (30).
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
XVFB_SCREEN=1920x1080x24
SCREEN_W=1920
SCREEN_H=1080
STARTS=${STARTS:-30}
declare -A PASSED TRIED
ORDER=()

count() {  # check, passed (0/1)
  [ -n "${TRIED[$1]:-}" ] || ORDER+=("$1")
  TRIED[$1]=$((${TRIED[$1]:-0} + 1))
  PASSED[$1]=$((${PASSED[$1]:-0} + $2))
  [ "$2" = 1 ] || echo "  missed: $1 (start $3)" >&2
}

check() {  # check, start, command...
  local name=$1 start=$2
  shift 2
  if "$@"; then count "$name" 1 "$start"; else count "$name" 0 "$start"; fi
}

report() {
  local line="matrix: wm=$WM load=${LOAD:-0}" name failed=0
  for name in "${ORDER[@]}"; do
    line+=" $name=${PASSED[$name]}/${TRIED[$name]}"
    [ "${PASSED[$name]}" -eq "${TRIED[$name]}" ] || failed=1
  done
  echo "$line"
  [ "$failed" -eq 0 ] || fail "under $WM some starts missed a check (above)"
}

start_load() {
  local i
  for ((i = 0; i < ${LOAD:-0}; i++)); do
    sh -c 'while :; do :; done' &
    PIDS+=($!)
  done
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# The window manager by its name, and an XEmbed tray unless it has its own.
start_wm() {
  WM=$1
  case "$WM" in
    openbox) need openbox; openbox --sm-disable >"$W/wm.log" 2>&1 & ;;
    # Its settings come over a session bus of its own; it ends with the display.
    xfwm4) need xfwm4 dbus-run-session; NO_AT_BRIDGE=1 dbus-run-session -- xfwm4 --compositor=off >"$W/wm.log" 2>&1 & ;;
    icewm) need icewm; icewm >"$W/wm.log" 2>&1 & ;;
    kwin) need kwin_x11; env -u QT_QPA_PLATFORM kwin_x11 --replace >"$W/wm.log" 2>&1 & ;;
    *) fail "no such window manager: $WM" ;;
  esac
  PIDS+=($!)
  need xprop
  wait_for wm_running || { cat "$W/wm.log" >&2; fail "$WM did not start"; }
  # Announced before it has finished starting; kwin takes longest.
  if [ "$WM" = kwin ]; then sleep 4; else sleep 1.5; fi
  # icewm's taskbar has a tray of its own.
  if [ "$WM" = icewm ]; then sleep 1; else start_trayer; fi
}

onscreen() {  # window → "x y"
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
}
saved() { tr -d '\r' <"$SETTINGS" | awk -F= '$1 == "X" { x = $2 } $1 == "Y" { y = $2 } END { print x, y }'; }
skip_set() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
above_set() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }
place_is() { [ "$(onscreen "$1")" = "$2" ]; }
state_stays() {  # window, want (1 skip / 0 entry): reached, and still so a moment later
  local want=$2
  wait_for sh -c "xprop -id $1 _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR; [ \$? -eq $((1 - want)) ]" || return 1
  sleep 0.3
  if [ "$want" = 1 ]; then skip_set "$1"; else ! skip_set "$1"; fi
}

# Ends the program by SIGTERM; the place it saved must be where it stood.
stop_and_compare() {  # start number
  local before
  before=$(onscreen "$(managed_clock)")
  kill -TERM "$APP"
  expect_exit 0
  check saved "$1" test "$(saved)" = "$before"
}

mapped() { wait_for clock_is Normal; }

# One map: since the given line of the root's event log, the program made
# one window of the clock's size (no second native window) and withdrew
# none (no hide and show); prints "windows withdrawn".
maps_of() {  # window, line
  tail -n +"$(($2 + 1))" "$W/maps.log" | awk -v id="$(printf '0x%x' "$1")" '
    /^CreateNotify event/ { create = 1; next }
    create && /width/ { create = 0; w = $0; sub(/.*width /, "", w); sub(/,.*/, "", w); if (w + 0 >= 100) made++ }
    /^UnmapNotify event.*synthetic YES/ { unmap = 1; next }
    unmap { if (index($0, "window " id ",")) withdrawn++; unmap = 0 }
    END { print made + 0, withdrawn + 0 }'
}

run_matrix() {
  start_xvfb
  start_wm "$1"
  start_load
  local n win w h expect place

  echo "1. a first start, no settings file: centred"
  start_program
  check mapped first mapped
  if win=$(managed_clock); then
    eval "$(xwininfo -id "$win" | awk '/Width:/ { print "w=" $2 } /Height:/ { print "h=" $2 }')"
    expect="$(((SCREEN_W - w) / 2)) $(((SCREEN_H - h) / 2))"
    check centred first wait_for place_is "$win" "$expect"
    stop_and_compare first
  else
    kill -TERM "$APP"; expect_exit 0
  fi

  echo "2. $STARTS starts in a row from a saved place, the tray icon on and off"
  need xev
  xev -root -event substructure >"$W/maps.log" 2>&1 &
  PIDS+=($!)
  sleep 0.5
  local seen
  for ((n = 1; n <= STARTS; n++)); do
    seen=$(wc -l <"$W/maps.log")
    local tray=$((n % 2))
    write_settings "Mute=1" "SystemTray=$tray" "X=396" "Y=268"
    start_program
    if ! mapped; then
      count mapped 0 "$n"
      kill -TERM "$APP"; expect_exit 0
      continue
    fi
    count mapped 1 "$n"
    win=$(managed_clock)
    check place "$n" wait_for place_is "$win" "396 268"
    check onemap "$n" test "$(maps_of "$win" "$seen")" = "1 0"
    if [ "$tray" = 1 ]; then check skip "$n" state_stays "$win" 1; else check entry "$n" state_stays "$win" 0; fi
    stop_and_compare "$n"
  done

  echo "3. a drag by +40,+20"
  write_settings "Mute=1" "AllowDrag=1" "X=500" "Y=300"
  start_program
  if mapped; then
    win=$(managed_clock)
    wait_for place_is "$win" "500 300" || true
    read -r x y <<<"$(onscreen "$win")"
    eval "$(xwininfo -id "$win" | awk '/Width:/ { print "w=" $2 } /Height:/ { print "h=" $2 }')"
    local cx=$((x + w / 2)) cy=$((y + h / 2)) i
    xdotool mousemove "$cx" "$cy"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove "$((cx + 4 * i))" "$((cy + 2 * i))"; sleep 0.05; done
    sleep 0.2
    xdotool mouseup 1
    check drag drag wait_for place_is "$win" "$((x + 40)) $((y + 20))"
    stop_and_compare drag
  else
    count drag 0 drag
    kill -TERM "$APP"; expect_exit 0
  fi

  echo "4. Minimize from the menu, a second start brings the clock back; so it does when the clock was lost"
  write_settings "Mute=1" "SystemTray=0"
  start_program
  if mapped; then
    win=$(managed_clock)
    read -r x y <<<"$(onscreen "$win")"
    eval "$(xwininfo -id "$win" | awk '/Width:/ { print "w=" $2 } /Height:/ { print "h=" $2 }')"
    sleep 0.5
    xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" click 3
    wait_for popup_open || true
    sleep 0.3
    # Restore is greyed while the clock is shown: Down reaches Minimize.
    xdotool key Down Return
    check iconic minimise wait_for clock_is Iconic
    timeout 20 "$PROGRAM" >"$W/second.log" 2>&1 || true
    check restored minimise wait_for clock_is Normal
    # Unmapped behind the program's back (the window manager withdraws it):
    # a second start maps it again.
    xdotool windowunmap "$win"
    wait_for clock_is Withdrawn || true
    timeout 20 "$PROGRAM" >"$W/second.log" 2>&1 || true
    check mappedagain lost wait_for clock_is Normal
  else
    count iconic 0 minimise
  fi
  kill -TERM "$APP"
  expect_exit 0

  echo "5. OnTop=1 keeps it above"
  write_settings "Mute=1" "OnTop=1"
  start_program
  if mapped; then
    win=$(managed_clock)
    check above ontop wait_for above_set "$win"
  else
    count above 0 ontop
  fi
  kill -TERM "$APP"
  expect_exit 0

  report
}

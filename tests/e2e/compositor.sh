#!/usr/bin/env bash
# The clock follows a compositing manager that stops and starts again while
# it runs: started under one, it has an alpha channel and the window behind
# shows outside the ellipse; once the compositor is gone the shape cuts it
# as on any desktop without one (no black corners); back, it is soft again.
source "$(dirname "$0")/lib.sh"
need xcompmgr xlogo convert
start_xvfb
start_compositor() {
  xcompmgr >"$W/xcompmgr.log" 2>&1 &
  COMPOSITOR=$!
  PIDS+=($COMPOSITOR)
  sleep 1
  kill -0 "$COMPOSITOR" 2>/dev/null || { cat "$W/xcompmgr.log" >&2; fail "xcompmgr did not start"; }
}
start_compositor
# One colour behind the clock, all over the screen.
xlogo -geometry 1024x768+0+0 -bg '#208040' -fg '#208040' >"$W/xlogo.log" 2>&1 &
PIDS+=($!)
wait_for sh -c 'xwininfo -root -children | grep -q xlogo' || fail "the window behind did not appear"
sleep 0.5
write_settings "Mute=1" "X=300" "Y=200"
start_program
wait_window
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$WIN")"
xwininfo -id "$WIN" | grep -q 'Depth: 32' || fail "under a compositor the clock has no alpha channel"
corners() {
  local c out=""
  for c in "2 2" "$((WIDTH - 3)) 2" "2 $((HEIGHT - 3))" "$((WIDTH - 3)) $((HEIGHT - 3))"; do
    read -r cx cy <<<"$c"
    out+="$(pixel $((X + cx)) $((Y + cy))) "
  done
  echo "$out" | tr ' ' '\n' | sed '/^$/d' | sort -u
}
[ "$(corners)" = "32,128,64" ] || fail "composited, the corners show $(corners | tr '\n' ' ')"
centre=$(pixel $((X + WIDTH / 2)) $((Y + HEIGHT / 4)))
kill "$COMPOSITOR"
wait "$COMPOSITOR" 2>/dev/null || true
cut_hard() { [ "$(corners)" = "32,128,64" ]; }
wait_for cut_hard || fail "without the compositor the corners show $(corners | tr '\n' ' ')"
[ "$(pixel $((X + WIDTH / 2)) $((Y + HEIGHT / 4)))" = "$centre" ] || fail "without the compositor the face changed"
start_compositor
wait_for cut_hard || fail "with the compositor back the corners show $(corners | tr '\n' ' ')"
kill -TERM "$APP"
expect_exit 0
echo "ok: composited, cut hard once the compositor stopped, and composited again; face $centre"

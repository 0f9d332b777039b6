#!/usr/bin/env bash
# The clock follows a compositing manager that starts and stops while it
# runs, in the one window it mapped once. Started without one, it has its
# alpha channel already and shows exactly what a window without one shows:
# cut hard by the shape. Once a compositor starts, the window behind shows
# outside the ellipse and only the rim changes, softened; once it stops,
# the window is as it was, pixel for pixel. Outside the ellipse the clicks
# reach the window behind in both states. The time stands still, so that
# the hands do not move between the pictures.
source "$(dirname "$0")/lib.sh"
need xcompmgr xlogo xev convert compare
[ -r "$FAKETIME_LIB" ] || { echo "skipped: libfaketime is not installed"; exit 77; }
start_xvfb
COMPOSITOR=""
start_compositor() {
  xcompmgr >"$W/xcompmgr.log" 2>&1 &
  COMPOSITOR=$!
  PIDS+=($COMPOSITOR)
  sleep 1
  kill -0 "$COMPOSITOR" 2>/dev/null || { cat "$W/xcompmgr.log" >&2; fail "xcompmgr did not start"; }
}
stop_compositor() {
  kill "$COMPOSITOR"
  wait "$COMPOSITOR" 2>/dev/null || true
}
# One colour behind the clock, all over the screen; its clicks are logged.
xlogo -geometry 1024x768+0+0 -bg '#208040' -fg '#208040' >"$W/xlogo.log" 2>&1 &
PIDS+=($!)
wait_for sh -c 'xwininfo -root -children | grep -q xlogo' || fail "the window behind did not appear"
behind=$(xdotool search --class XLogo | head -n 1)
xev -id "$behind" -event button >"$W/behind.log" 2>&1 &
PIDS+=($!)
sleep 0.5
watch_maps
write_settings "Mute=1" "X=300" "Y=200"
TZ=Europe/London FAKETIME='2026-12-19 10:08:37' FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$FAKETIME_LIB" start_program
wait_window
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$WIN")"
xwininfo -id "$WIN" | grep -q 'Depth: 32' || fail "the clock has no alpha channel for a compositor to come"

shot() { import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$W/$1.png" 2>/dev/null; }
at() { convert "$W/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'; }
differing() { compare -metric AE "$W/$1.png" "$W/$2.png" null: 2>&1 || true; }
# Pixels well outside the ellipse, near each corner: the window behind.
corners_behind() {
  local c
  for c in "2 2" "$((WIDTH - 3)) 2" "2 $((HEIGHT - 3))" "$((WIDTH - 3)) $((HEIGHT - 3))"; do
    # shellcheck disable=SC2086
    [ "$(at "$1" $c)" = "32,128,64" ] || { echo "the corner $c shows $(at "$1" $c)"; return 1; }
  done
}
# The picture with a band along the ellipse's edge (the rim) painted over.
without_rim() {
  convert "$W/$1.png" -fill none -stroke black -strokewidth 6 \
    -draw "ellipse $((WIDTH / 2)),$((HEIGHT / 2)) $(((WIDTH - 2) / 2)),$(((HEIGHT - 2) / 2)) 0,360" "$W/$2.png"
}
# A click outside the ellipse reaches the window behind, one on the face
# does not.
clicks_pass_outside() {
  : >"$W/behind.log"
  xdotool mousemove $((X + 6)) $((Y + 6)) click 1
  sleep 0.5
  grep -q ButtonPress "$W/behind.log" || fail "$1, a click outside the ellipse does not reach the window behind"
  : >"$W/behind.log"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 4)) click 1
  sleep 0.5
  ! grep -q ButtonPress "$W/behind.log" || fail "$1, a click on the face reaches the window behind"
}

shot hard
why=$(corners_behind hard) || fail "without a compositor $why"
clicks_pass_outside "without a compositor"

start_compositor
softened() { shot soft && [ "$(differing hard soft)" != 0 ]; }
wait_for softened || fail "the rim stays hard once a compositor runs"
sleep 0.5
shot soft
why=$(corners_behind soft) || fail "composited, $why"
without_rim hard hard-inside
without_rim soft soft-inside
[ "$(differing hard-inside soft-inside)" = 0 ] ||
  fail "composited, $(differing hard-inside soft-inside) pixels away from the rim changed"
soft=$(differing hard soft)
clicks_pass_outside "composited"

stop_compositor
hard_again() { shot again && [ "$(differing hard again)" = 0 ]; }
wait_for hard_again || fail "once the compositor stopped, $(differing hard again) pixels differ from the start's"

[ "$(xdotool getwindowgeometry --shell "$WIN" | grep -c "WINDOW=$WIN")" = 1 ] || fail "the clock window is gone"
mapped=$(grep -A1 '^MapNotify' "$W/maps.log" | grep -c "window $(printf '0x%x' "$WIN")," || true)
unmapped=$(grep -A1 '^UnmapNotify' "$W/maps.log" | grep -c "window $(printf '0x%x' "$WIN")," || true)
[ "$mapped" = 1 ] && [ "$unmapped" = 0 ] || fail "the clock window was mapped $mapped and unmapped $unmapped times"
kill -TERM "$APP"
expect_exit 0
echo "ok: one map; hard without a compositor, $soft rim pixels softened with one, hard again pixel for pixel"

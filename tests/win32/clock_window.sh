#!/usr/bin/env bash
# The real Tocsal.exe under Wine on the Windows stage's display (no window
# manager): the clock window is where the settings put it, cut to its
# ellipse (the corners of its box show what was there before it) and
# painted (the dial fills its middle); a drag moves it, and moves it no more
# once the position is locked; closing it saves where it went.
# Arguments: the program. Needs DISPLAY and WINEPREFIX (scripts/test-windows).
set -uo pipefail
exe=$1
gui_name=clockwindow
# shellcheck source=tests/win32/winegui.sh
. "$(dirname "$0")/winegui.sh"
settings="$root/System/Critical/Settings/Tocsal.INI"

# A fresh data folder whose settings put the clock at (left, top).
settings_at() {
  rm -rf "$root"
  mkdir -p "$(dirname "$settings")"
  printf '[Settings]\r\nSize=100\r\nMute=1\r\nQuarter=0\r\nEnhancedHands=0\r\nAllowDrag=%s\r\nOnTop=0\r\n' "$3" >"$settings"
  printf 'ChimeName=Westminster\r\nDialName=Gem\r\nStyleName=Normal\r\nX=%s\r\nY=%s\r\n' "$1" "$2" >>"$settings"
  printf 'SystemTray=0\r\nStartMinimised=0\r\n' >>"$settings"
}

geometry() { eval "$(xdotool getwindowgeometry --shell "$WIN")"; }

pixel() { "$convert" "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# Presses the mouse in the middle of the clock and moves it by (dx, dy) in
# steps, as a hand would.
drag_by() {
  local x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 2))
  xdotool mousemove "$x" "$y" mousedown 1
  for i in 1 2 3 4 5; do
    sleep 0.1
    xdotool mousemove $((x + $1 * i / 5)) $((y + $2 * i / 5))
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}

# Ends the program as closing the clock window does (Alt+F4 on it) and
# waits for it; the exit waits 4 s for each window it hides without a
# window manager.
close_clock() {
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  sleep 0.3
  xdotool key alt+F4
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$app" 2>/dev/null && fail "the program did not end on a close request"
  wait "$app"
  app=
}

xdotool mousemove 0 0
import -window root "$work/before.png"
settings_at 200 150 1
start_clock
geometry
[ "$X,$Y" = "200,150" ] || fail "the clock is at $X,$Y, the settings put it at 200,150"
[ "$WIDTH" -ge 100 ] && [ "$WIDTH" = "$HEIGHT" ] || fail "the clock window is ${WIDTH}x$HEIGHT"
import -window root "$work/shot.png"

# Outside the ellipse, in the box's corners and just inside them: what the
# root showed before. Inside, near the edge and in the middle: the dial.
w=$WIDTH h=$HEIGHT
for p in "0 0" "$((w - 1)) 0" "0 $((h - 1))" "$((w - 1)) $((h - 1))" "6 6" "$((w - 7)) $((h - 7))"; do
  set -- $p
  now=$(pixel "$work/shot.png" $((X + $1)) $((Y + $2)))
  was=$(pixel "$work/before.png" $((X + $1)) $((Y + $2)))
  [ "$now" = "$was" ] || fail "the box's point $1,$2 shows $now, not the root's $was: the window is not cut to its ellipse"
done
# A patch, not a pixel: a hand over a point can have the root's colour.
patch_changed() {  # left top of a 9x9 patch
  local n
  n=$("$convert" "$work/shot.png" "$work/before.png" -crop "9x9+$1+$2" +repage -compose difference \
    -composite -threshold 1% -format '%[fx:int(mean*w*h)]' info:)
  [ "$n" -gt 0 ]
}
changed=0
for p in "$((w / 2)) 8" "8 $((h / 2))" "$((w / 2 - 30)) $((h / 2 - 30))" "$((w / 2 + 30)) $((h / 2 + 30))" \
         "$((w / 2 + 30)) $((h / 2 - 30))" "$((w / 2 - 30)) $((h / 2 + 30))"; do
  set -- $p
  patch_changed $((X + $1 - 4)) $((Y + $2 - 4)) && changed=$((changed + 1))
done
[ "$changed" -eq 6 ] || fail "only $changed of 6 points inside the ellipse show the clock"
# The dial is a light picture: its middle is far from the black of an
# unpainted window.
mean=$("$convert" "$work/shot.png" -crop 80x80+$((X + w / 2 - 40))+$((Y + h / 2 - 40)) +repage -format '%[fx:mean]' info:)
awk -v m="$mean" 'BEGIN { exit !(m > 0.5) }' || fail "the middle of the clock is dark (mean $mean): not painted"

drag_by 60 40
old_x=$X old_y=$Y
geometry
[ "$X,$Y" = "$((old_x + 60)),$((old_y + 40))" ] || fail "a drag by 60,40 from $old_x,$old_y left the clock at $X,$Y"
close_clock
grep -q "^X=$X"$'\r'"\?$" "$settings" && grep -q "^Y=$Y"$'\r'"\?$" "$settings" ||
  fail "the settings saved at the close do not hold the dragged position $X,$Y: $(tr -d '\r' <"$settings" | tr '\n' ' ')"

# Locked in place.
settings_at 300 200 0
start_clock
geometry
drag_by 60 40
geometry
[ "$X,$Y" = "300,200" ] || fail "a locked clock moved to $X,$Y"
close_clock
echo "ok: shaped, painted, placed, dragged, locked"

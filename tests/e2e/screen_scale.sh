#!/usr/bin/env bash
# The real program on an X screen at 100, 150 and 200 % (Xft.dpi 96, 144,
# 192), without a compositor: the window is the clock's size in units times
# the scale, cut to the ellipse with a hard edge; at 100 % the dial's own
# picture shows pixel for pixel, at 200 % the dial drawn at twice the size
# does. The compared band of the bezel lies beyond the longest hand.
source "$(dirname "$0")/lib.sh"
need convert compare xrdb
BOX=${TOCSAL_BINARY_DIR:?}/tools/boxtool/boxtool
mkdir -p "$W/items"
"$BOX" extract "$TOCSAL_BINARY_DIR/resources/carrier/carrier.bmp" "$W/items" >/dev/null || fail "the dials are not in the box"
XVFB_SCREEN=1200x1000x24

for row in "96 1 Gem.bmp" "144 1.5 -" "192 2 Gem@2x.dib"; do
  read -r dpi scale dial <<<"$row"
  start_xvfb
  xvfb=${PIDS[-1]}
  echo "Xft.dpi: $dpi" | xrdb -merge
  write_settings "Mute=1" "DialName=Gem" "X=100" "Y=100"
  start_program
  wait_window
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  want=$(awk -v s="$scale" 'BEGIN { printf "%d", 232 * s + 0.5 }')
  [ "$WIDTH" = "$want" ] && [ "$HEIGHT" = "$want" ] || fail "at $dpi dpi the window is ${WIDTH}x$HEIGHT, not ${want}x$want"
  import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$W/shown.png" 2>/dev/null
  at() { convert "$W/shown.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'; }
  for corner in "0 0" "$((WIDTH - 1)) 0" "0 $((HEIGHT - 1))" "$((WIDTH - 1)) $((HEIGHT - 1))"; do
    # shellcheck disable=SC2086
    [ "$(at $corner)" = "255,255,255" ] || fail "at $dpi dpi the corner $corner shows $(at $corner), not the root window"
  done
  note="size and corners"
  if [ "$dial" != - ]; then
    s=${scale%.*}
    band="$((40 * s))x$((10 * s))+$((96 * s))+$((3 * s))"
    convert "$W/items/$dial" -crop "$band" +repage "$W/want.png"
    convert "$W/shown.png" -crop "$band" +repage "$W/got.png"
    differing=$(compare -metric AE "$W/want.png" "$W/got.png" null: 2>&1 || true)
    [ "$differing" = 0 ] || fail "at $dpi dpi $differing pixels of the bezel differ from $dial"
    note="the bezel pixel for pixel from $dial"
  fi
  echo "ok: $dpi dpi, window ${WIDTH}x$HEIGHT, $note"
  kill -TERM "$APP"
  expect_exit 0
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
done

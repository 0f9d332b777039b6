#!/usr/bin/env bash
# Tocsal.exe on a screen at 200 % (192 dots per inch, set in a Wine prefix
# of the test's own) beside the same settings at 96 on the Windows stage's
# display: the clock's window has twice the pixels and sits at twice the
# place (the settings stay in units of 1/96 inch), and its picture is drawn
# at those pixels: in the dial's rim, where no hand passes, the 200 %
# picture is the 100 % one in finer detail (averaged down it matches),
# not its pixels doubled.
#   device_pixels.sh TOCSAL_EXE
set -uo pipefail
exe=$1
gui_name=devicepixels
# shellcheck source=tests/win32/winegui.sh
. "$(dirname "$0")/winegui.sh"
stage=$WINEPREFIX
fine=$(mktemp -d /tmp/tocsal-wine192.XXXXXX)
finish() {
  if [ "$WINEPREFIX" = "$fine" ]; then
    cleanup
    timeout 30 wineserver -k >/dev/null 2>&1
    WINEPREFIX=$stage
  fi
  rm -rf "$fine"
  cleanup
}
trap finish EXIT

# The same settings in a prefix's data folder.
settings_in() {
  local folder="$1/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Orvak Enterprises"
  rm -rf "$folder"
  mkdir -p "$folder/System/Critical/Settings"
  printf '[Settings]\r\nSize=100\r\nMute=1\r\nEnhancedHands=0\r\nOnTop=0\r\nDialName=Gem\r\nX=60\r\nY=40\r\n' \
    >"$folder/System/Critical/Settings/Tocsal.INI"
  printf 'SystemTray=0\r\nStartMinimised=0\r\n' >>"$folder/System/Critical/Settings/Tocsal.INI"
}

# The clock of one run: its place and size, and its picture.
run_clock() {  # name
  settings_in "$WINEPREFIX"
  start_clock
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  import -window root "$work/screen.png"
  "$convert" "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/$1.png"
  echo "$X $Y $WIDTH $HEIGHT" >"$work/$1.box"
  timeout 30 wine taskkill /f /im tocsal.exe >/dev/null 2>&1
  wait "$app" 2>/dev/null
  app=
}

run_clock coarse
read -r cx cy cw ch <"$work/coarse.box"

# Its own server, which holds none of the test's output open.
export WINEPREFIX=$fine
WINEDLLOVERRIDES="mscoree,mshtml=" timeout 300 wineboot -i >/dev/null 2>&1 || fail "no prefix at 192 dpi"
timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f >/dev/null 2>&1
timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 ||
  fail "LogPixels not set"
run_clock fine
read -r fx fy fw fh <"$work/fine.box"

[ "$fw,$fh" = "$((2 * cw)),$((2 * ch))" ] || fail "at 192 dpi the clock is ${fw}x$fh, at 96 ${cw}x$ch: not twice"
[ "$fx,$fy" = "$((2 * cx)),$((2 * cy))" ] || fail "at 192 dpi the clock is at $fx,$fy, at 96 at $cx,$cy: not twice"

# Patches of the rim at the four diagonals, 0.9 of the radius out.
"$convert" "$work/coarse.png" -sample 200% "$work/doubled.png"
"$convert" "$work/fine.png" -scale 50% "$work/averaged.png"
side=$((cw / 14)) reach=$((cw * 32 / 100))
for corner in "-1 -1" "1 -1" "-1 1" "1 1"; do
  set -- $corner
  left=$((cw / 2 + $1 * reach - side / 2)) top=$((ch / 2 + $2 * reach - side / 2))
  crop="${side}x${side}+${left}+${top}" crop2="$((2 * side))x$((2 * side))+$((2 * left))+$((2 * top))"
  # Pixels more than 3 % off the doubled picture's, of the patch's.
  off=$("$convert" "$work/fine.png" "$work/doubled.png" -crop "$crop2" +repage -compose difference -composite \
    -threshold 3% -format '%[fx:mean]' info:)
  # How far averaged down it is from the 100 % picture.
  far=$("$convert" "$work/averaged.png" "$work/coarse.png" -crop "$crop" +repage -compose difference -composite \
    -colorspace gray -format '%[fx:mean]' info:)
  echo "rim at $left,$top: $off of the pixels off the doubled picture, $far off the 100 % one averaged"
  awk -v f="$far" 'BEGIN { exit !(f < 0.03) }' || fail "the rim at $left,$top is not the dial's: $far off"
  awk -v o="$off" 'BEGIN { exit !(o > 0.02) }' || fail "the rim at $left,$top is the 100 % picture doubled"
done
echo "ok: twice the pixels at twice the place, drawn at them"

#!/usr/bin/env bash
# Tocsal.exe as a user with the German language file meets it, under Wine
# on the Windows stage's display (no window manager):
# - "--version" answers in a message box, Enter closes it, the status is 0;
# - any other argument starts the clock as usual;
# - the about box and the settings dialog carry the texts as the language
#   file's source spells them, read back from the windows in UTF-16;
# - the settings dialog takes the keyboard from the first key: Enter
#   presses the default button; Tab moves the focus (its frame moves on
#   the screen) and Alt+T presses "Midi testen", which writes the test tune.
# With TOCSAL_SHOTS set to a folder, the German menu, the about box and the
# dialog are kept there as pictures.
#   german_user.sh TOCSAL_EXE WINDOW_TEXTS_EXE LANGUAGE_FILE GERMAN_SOURCE VERSION
set -uo pipefail
exe=$1 texts_exe=$2 language=$3 source=$4 version=$5
gui_name=germanuser
# shellcheck source=tests/win32/winegui.sh
. "$(dirname "$0")/../winegui.sh"
rm -rf "$root"
mkdir -p "$root/System/Critical/Settings" "$root/System/Critical/Language"
cp "$language" "$root/System/Critical/Language/language.ll2"
printf '[Settings]\r\nSize=60\r\nMute=1\r\nX=300\r\nY=150\r\nSystemTray=0\r\nStartMinimised=0\r\n' \
  >"$root/System/Critical/Settings/Tocsal.INI"

# The windows of ours and the boxes, as the system holds their texts.
windows() { timeout 60 wine "$texts_exe" 2>/dev/null | tr -d '\r'; }
# The lines of the window whose own line matches (grep -E), its children after it.
window_of() {
  windows | awk -v want="$1" '/^[^ ]/ { inside = ($0 ~ want) } inside'
}
shown() { [ -n "$(window_of "$1")" ]; }
gone() { ! shown "$1"; }
# The German text of an English one, from the language file's source.
german() {
  awk -v english="$1" -F ' = ' '$1 == english { sub(/^[^=]*= /, ""); gsub(/^"|"$/, ""); print; exit }' "$source"
}
# left top width height of the box of a line.
box_of() { awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^-?[0-9]+,-?[0-9]+,[0-9]+,[0-9]+$/) { gsub(",", " ", $i); print $i; exit } }'; }
shot() { import -window root "$work/$1.png"; }
keep() {  # shot, name to keep it as, then left top width height
  [ -n "${TOCSAL_SHOTS:-}" ] || return 0
  mkdir -p "$TOCSAL_SHOTS"
  "$convert" "$work/$1.png" -crop "${5}x${6}+${3}+${4}" +repage "$TOCSAL_SHOTS/$2.png"
}
# Whether the box (left top width height) differs between two pictures.
differs() {  # a b left top width height
  local n
  n=$("$convert" "$work/$1.png" "$work/$2.png" -crop "${5}x${6}+${3}+${4}" +repage -compose difference \
    -composite -threshold 10% -format '%[fx:int(mean*w*h)]' info:)
  [ "$n" -gt 0 ]
}

# --- The command line: the version in a box, nothing on a console.
timeout 120 wine "$exe" --version >"$work/version.log" 2>&1 &
answer=$!
wait_for 30 shown '^#32770 .* Tocsal$' || fail "no message box for --version"
box=$(window_of '^#32770 .* Tocsal$')
grep -q "^  Static .* Tocsal $version$" <<<"$box" || fail "the box does not say the version: $box"
# Without a window manager the keys go to the window under the mouse.
read -r x y w h <<<"$(head -n 1 <<<"$box" | box_of)"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) key Return
status=0
wait "$answer" || status=$?
[ "$status" -eq 0 ] || fail "--version ended with status $status"
# Wine's own lines aside, nothing on the streams.
! grep -v '^wine: ' "$work/version.log" | grep -q . || fail "--version wrote: $(cat "$work/version.log")"

# --- Any other argument starts the clock.
timeout 600 wine "$exe" /foo >"$work/program.log" 2>&1 &
app=$!
clock_shown() { window_of '^TocsalForm [0-9]+,[0-9]+,[0-9][0-9][0-9],[0-9][0-9][0-9] Tocsal$' | grep -q .; }
wait_for 60 clock_shown || fail "no clock after Tocsal.exe /foo: $(cat "$work/program.log")"
read -r cx cy cw ch <<<"$(window_of '^TocsalForm [0-9]+,[0-9]+,[0-9][0-9][0-9],[0-9][0-9][0-9] Tocsal$' | head -n 1 | box_of)"
sleep 1.5
# The open menu: a window of the program taller than wide.
menu_open() {
  local w
  for w in $(xdotool search --onlyvisible --classname '^tocsal\.exe$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$HEIGHT" -gt 150 ] && [ "$HEIGHT" -gt "$WIDTH" ]; then
      mx=$X my=$Y mw=$WIDTH mh=$HEIGHT
      return 0
    fi
  done
  return 1
}
open_menu() {
  for _ in 1 2 3; do
    xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2)) click 3
    if wait_for 5 menu_open; then
      sleep 0.5
      return 0
    fi
  done
  fail "no menu on a right click on the clock"
}

# --- The menu in German; "Über..." has no key of its own (no "A" in it): it
# is the seventh entry up from "Beenden", the last.
open_menu
shot menu
keep menu windows-menu-de $((cx - 10)) $((cy - 10)) $((mx + mw + 10 - (cx - 10))) $((my + mh + 10 - (cy - 10)))
for _ in 1 2 3 4 5 6 7; do xdotool key Up; sleep 0.15; done
xdotool key Return
about="^TocsalForm .* $(german "&About...") Tocsal$"
wait_for 20 shown "$about" || fail "the about box is not \"$(german "&About...") Tocsal\": $(windows)"
sleep 1
shot about
read -r ax ay aw ah <<<"$(window_of "$about" | head -n 1 | box_of)"
keep about windows-about-de "$ax" "$ay" "$aw" "$ah"
for english in Version "Free chiming clock" "All rights reserved"; do
  window_of "$about" | grep -qF "$(german "$english")" || fail "the about box lacks \"$(german "$english")\""
done
xdotool key Escape
wait_for 10 gone "$about" || fail "Escape left the about box open"

# --- The settings dialog: Enter from the first key presses "Schließen".
dialog="^TocsalForm .* Tocsal $(german "&Settings...")$"
open_settings() {
  open_menu
  xdotool key s
  wait_for 20 shown "$dialog" || fail "no settings dialog: $(windows)"
  sleep 1
}
open_settings
window_of "$dialog" | grep -q '^  ListBox\* ' || fail "the first list has no focus: $(window_of "$dialog")"
# The buttons' texts carry their marks.
for english in "Sound Chimes" "Quarterly Chimes" Size "&Test Midi" "&Defaults" Close; do
  window_of "$dialog" | tr -d '&' | grep -qF " $(german "$english")" || fail "the dialog lacks \"$(german "$english")\""
done
xdotool key Return
wait_for 10 gone "$dialog" || fail "Enter did not press the default button"

# --- Opened again: on its first control again; Tab moves the frame, Alt+T tests.
open_settings
lines=$(window_of "$dialog")
grep -q '^  ListBox\* ' <<<"$lines" || fail "opened again, the first list has no focus: $lines"
read -r lx ly lw lh <<<"$(grep '^  ListBox\* ' <<<"$lines" | box_of)"
read -r bx by bw bh <<<"$(grep '^  ComboBox ' <<<"$lines" | box_of)"
read -r dx dy dw dh <<<"$(head -n 1 <<<"$lines" | box_of)"
shot before
keep before windows-settings-de "$dx" "$dy" "$dw" "$dh"
xdotool key Tab
sleep 0.5
shot after
window_of "$dialog" | grep -q '^  ComboBox\* ' || fail "Tab did not move the focus to the style list"
differs before after "$lx" "$ly" "$lw" "$lh" || fail "the chime list's focus frame stayed on the screen"
differs before after "$bx" "$by" "$bw" "$bh" || fail "the style list shows no focus on the screen"
tune="$root/System/Critical/Temp/Test-Midi.mid"
rm -f "$tune"
xdotool key alt+t
wait_for 10 test -s "$tune" || fail "Alt+T did not press \"$(german "&Test Midi")\""
xdotool key Escape
wait_for 10 gone "$dialog" || fail "Escape left the dialog open"

# --- Exit, the menu's last entry.
open_menu
xdotool key Up Return
wait_for 30 bash -c "! kill -0 $app 2>/dev/null" || fail "Exit did not end the program"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "german_user: the version box, the start with any argument, the German texts and the dialog's keys as expected"

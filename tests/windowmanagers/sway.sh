#!/usr/bin/env bash
# The clock through XWayland under a Wayland compositor (sway, headless):
# it floats at its own size; where the compositor puts it is what is saved;
# a press on the face asks the compositor to move it (the compositor refuses
# a window's own moves) instead of the clock chasing the pointer; a Minimize
# the compositor ignores leaves the clock counted as shown, so the menu
# offers Minimize again; tiled after all, it shows its picture at its own
# size in the middle; composited, the corners outside the ellipse show the
# window behind and pass its clicks on. The headless seat has no pointer of
# its own, so the compositor's part of the drag is not driven here.
source "$(dirname "$0")/wmlib.sh"
WM=sway
need sway Xwayland swaymsg xhost xev python3 grim xlogo

# sway refuses to run as root: as nobody then, in folders of its own.
SW=$(mktemp -d /tmp/tocsal-sway.XXXXXX)
sway_cleanup() {
  cleanup
  rm -rf "$SW"
}
trap sway_cleanup EXIT
mkdir -m 700 "$SW/xdg" && mkdir "$SW/home"
cat >"$SW/config" <<EOF
output HEADLESS-1 resolution 1920x1080
xwayland enable
exec sh -c 'echo "\$DISPLAY" >$SW/display; echo "\$SWAYSOCK" >$SW/sock'
EOF
chmod 755 "$SW" && chmod 644 "$SW/config"
as_user=()
if [ "$(id -u)" = 0 ]; then
  need setpriv
  # XWayland's socket folder, as an X server made by root would leave it.
  mkdir -p -m 1777 /tmp/.X11-unix
  chown -R 65534:65534 "$SW"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
env -i PATH="$PATH" HOME="$SW/home" XDG_RUNTIME_DIR="$SW/xdg" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman "${as_user[@]}" sway -c "$SW/config" >"$W/sway.log" 2>&1 &
PIDS+=($!)
wait_for test -s "$SW/sock" || { tail -n 20 "$W/sway.log" >&2; fail "sway did not start"; }
wait_for test -s "$SW/display" || fail "sway started no XWayland"
export DISPLAY SWAYSOCK
DISPLAY=$(cat "$SW/display")
SWAYSOCK=$(cat "$SW/sock")
[ "$(id -u)" = 0 ] && "${as_user[@]}" xhost +si:localuser:root >/dev/null

# The clock's node in sway's tree: its type and rectangle.
clock_node() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if (node.get("window_properties") or {}).get("class") == "org.example.Tocsal":
        r = node["rect"]
        print(node["type"], r["x"], r["y"], r["width"], r["height"])
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))
sys.exit(1)'
}
floats_at() { [ "$(clock_node | cut -d' ' -f1,4,5)" = "floating_con $1 $1" ]; }

echo "1. a first start floats at its own size; what is saved is where it stands"
start_program
wait_for clock_node >/dev/null || fail "the clock did not appear in sway's tree"
check floats first wait_for floats_at 232
read -r _ x y _ _ <<<"$(clock_node)"
kill -TERM "$APP"
expect_exit 0
check saved first test "$(saved)" = "$x $y"

echo "2. from a saved place; moved by the compositor, saved where it went"
write_settings "Mute=1" "AllowDrag=1" "X=396" "Y=268"
start_program
wait_for floats_at 232 || fail "the clock does not float at its own size"
read -r _ x y _ _ <<<"$(clock_node)"
echo "  saved place 396,268: sway put the clock at $x,$y"
swaymsg '[class="org.example.Tocsal"] move position 600 400' >/dev/null
moved() { [ "$(clock_node | cut -d' ' -f2,3)" = "600 400" ]; }
wait_for moved || fail "sway did not move the clock"
sleep 0.3
# The clock's own drag: a press and a pointer that moves. The clock asks
# sway to move it and does not move (or chase) itself.
xev -root -event substructure -event structure >"$W/root.log" 2>&1 &
PIDS+=($!)
sleep 0.5
xdotool mousemove 716 516 mousedown 1
for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((716 + 4 * i)) $((516 + 2 * i)); sleep 0.05; done
xdotool mouseup 1
sleep 0.5
check asked drag grep -q '_NET_WM_MOVERESIZE' "$W/root.log"
check stayed drag moved
kill -TERM "$APP"
expect_exit 0
check saved moved test "$(saved)" = "600 400"

echo "3. Minimize, which sway ignores: the menu offers Minimize again"
write_settings "Mute=1" "SystemTray=0"
start_program
wait_for floats_at 232 || fail "the clock does not float at its own size"
read -r _ x y _ _ <<<"$(clock_node)"
minimize_from_menu() {
  xdotool mousemove $((x + 116)) $((y + 116)) click 3
  wait_for popup_open || fail "a right click on the clock opened no menu"
  sleep 0.3
  xdotool key Down Return
  # The wait for the compositor's answer.
  sleep 2
}
minimize_from_menu
minimize_from_menu
asked=$(grep -c 'message_type.*WM_CHANGE_STATE' "$W/root.log" || true)
echo "  Minimize asked of sway: $asked times"
check reminimised menu test "$asked" -eq 2
check shown menu wait_for floats_at 232

echo "4. tiled after all: the picture at its own size, in the middle"
swaymsg '[class="org.example.Tocsal"] floating disable' >/dev/null
tiled() { [ "$(clock_node | cut -d' ' -f1)" = con ]; }
wait_for tiled || fail "sway did not tile the clock"
sleep 1
win=$(xdotool search --onlyvisible --pid "$APP" | while read -r w; do
  [ "$(xwininfo -id "$w" | awk '/Width:/ { print $2 }')" -gt 300 ] && echo "$w"; done | head -n 1)
import -window "$win" "$W/tiled.png"
read -r tw th <<<"$(identify -format '%w %h' "$W/tiled.png")"
at() { convert "$W/tiled.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'; }
# The dial's rim lies 110 pixels left of the picture's centre; nothing is
# drawn in the corner.
rim=$(at $((tw / 2 - 110)) $((th / 2)))
corner=$(at 20 20)
echo "  tiled at ${tw}x$th: rim $rim, corner $corner"
check centred tiled test "$rim" != "0,0,0" -a "$rim" != "255,255,255"
check uncut tiled test "$corner" = "0,0,0" -o "$corner" = "255,255,255"
kill -TERM "$APP"
expect_exit 0

echo "5. composited: outside the ellipse the window behind shows and takes the clicks"
# A window of one colour fills the screen behind the clock.
xlogo -bg '#208040' -fg '#208040' >"$W/xlogo.log" 2>&1 &
PIDS+=($!)
wait_for sh -c 'swaymsg -t get_tree | grep -q "\"class\": \"XLogo\""' || fail "the window behind did not appear"
behind=$(xdotool search --class XLogo | head -n 1)
xev -id "$behind" -event button >"$W/behind.log" 2>&1 &
PIDS+=($!)
write_settings "Mute=1" "SystemTray=0"
start_program
wait_for floats_at 232 || fail "the clock does not float at its own size"
sleep 1.5
read -r _ x y _ _ <<<"$(clock_node)"
WAYLAND_DISPLAY="$SW/xdg/wayland-1" grim "$W/screen.png" || fail "no picture of the screen"
shown() { convert "$W/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'; }
corners=""
for at in "2 2" "229 2" "2 229" "229 229" "20 20" "211 211"; do
  read -r cx cy <<<"$at"
  corners+=" $(shown $((x + cx)) $((y + cy)))"
done
# Along the middle row into the rim, for the log: the window behind, a pixel
# of both, the dial.
row=$(for i in 0 1 2 3 4 5; do shown $((x + i)) $((y + 116)); done | tr '\n' ' ')
echo "  corners:$corners; the row into the rim: $row"
check alpha composited sh -c "xwininfo -id $(xdotool search --onlyvisible --pid "$APP" | head -n 1) | grep -q 'Depth: 32'"
check seen_through composited test "$(echo $corners | tr ' ' '\n' | sort -u)" = "32,128,64"
xdotool mousemove $((x + 6)) $((y + 6)) click 1
sleep 0.5
check click_through composited grep -q ButtonPress "$W/behind.log"
: >"$W/behind.log"
xdotool mousemove $((x + 116)) $((y + 60)) click 1
sleep 0.5
check face_takes_click composited test ! -s "$W/behind.log" -o -z "$(grep ButtonPress "$W/behind.log" || true)"
kill -TERM "$APP"
expect_exit 0
report

# Steps of the settings dialog checks on the real program under Xvfb, over
# the end-to-end checks' shared steps.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# The dialog's title in the language in use.
DIALOG_TITLE=${DIALOG_TITLE:-Tocsal Settings}

# Opens "&Settings..." from the clock's menu and gives the dialog the
# keyboard; its window id is in DIALOG. The pointer is parked where no
# control can show a hover.
open_settings() {
  need compare convert
  local i
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  sleep 0.5
  xdotool key s
  DIALOG=""
  for i in $(seq 100); do
    DIALOG=$(xdotool search --onlyvisible --name "^$DIALOG_TITLE\$" 2>/dev/null | head -n 1 || true)
    [ -n "$DIALOG" ] && break
    sleep 0.1
  done
  [ -n "$DIALOG" ] || { tail -n 20 "$W/program.log" >&2; fail "no settings dialog"; }
  xdotool mousemove 1023 767
  xdotool windowfocus --sync "$DIALOG"
  sleep 0.5
}

# Closes the dialog with Escape and waits until it is gone.
close_settings() {
  local i
  xdotool windowfocus --sync "$DIALOG"
  xdotool key Escape
  for i in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name "^$DIALOG_TITLE\$" 2>/dev/null || true)" ] && return 0
    sleep 0.1
  done
  fail "Escape left the dialog open"
}

# Presses keys one at a time, with time for the program to answer each.
keys() {
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.15
  done
}

# Saves the dialog window's pixels as they are on the screen to $1, once two
# pictures a moment apart agree, so that a slow repaint is not caught halfway.
dialog_shot() {
  local i
  import -window "$DIALOG" "$1" 2>/dev/null || fail "no picture of the dialog"
  for i in $(seq 20); do
    sleep 0.3
    import -window "$DIALOG" "$W/next.png" 2>/dev/null || fail "no picture of the dialog"
    [ "$(compare -metric AE "$1" "$W/next.png" null: 2>&1 || true)" = 0 ] && return 0
    mv "$W/next.png" "$1"
  done
  fail "the dialog did not come to rest"
}

# Answers the restore question with Yes once its box is up, and waits until
# it is gone.
answer_restore_question() {
  local i box=""
  for i in $(seq 100); do
    box=$(xdotool search --onlyvisible --name "^Warning\$" 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no restore question"
  xdotool windowfocus --sync "$box"
  xdotool key y
  for i in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name "^Warning\$" 2>/dev/null || true)" ] && return 0
    sleep 0.1
  done
  fail "Yes left the restore question open"
}

# Waits, when a quarter hour is less than 30 s away, until its chime has
# rung out, so that no chime status changes the lists between two pictures.
clear_of_quarter_hours() {
  local now left
  now=$(date +%s)
  left=$((900 - now % 900))
  [ "$left" -lt 30 ] && sleep $((left + 6))
  return 0
}

# The rows of the two lists in a picture of the dialog, "top bottom" a line:
# the runs of their black frame down the left edge, where the styles box
# between them has a frame of another colour.
list_bands() {
  convert "$1" -crop "1x10000+5+0" +repage txt:- | awk -F'[,: ]+' '
    NR > 1 { black = ($0 ~ /#000000/)
             if (black && !on) { top = $2; on = 1 }
             if (!black && on) { print top, $2; on = 0 } }
    END { if (on) print top, $2 + 1 }'
}

# How many pixels of the two lists differ between two pictures of the dialog.
lists_differ() {
  local bands top bottom total=0 n
  bands=$(list_bands "$1")
  [ "$(echo "$bands" | wc -l)" -eq 2 ] || fail "no two lists in $1"
  while read -r top bottom; do
    n=$(compare -metric AE "$1[170x$((bottom - top))+0+$top]" "$2[170x$((bottom - top))+0+$top]" null: 2>&1 || true)
    total=$((total + n))
  done <<<"$bands"
  echo "$total"
}

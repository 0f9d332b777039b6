#!/usr/bin/env bash
# The keyboard alone sizes the real clock: Tab walks from the chime list past
# the styles box, the dial list and the nine check boxes to the size bar,
# whose keys resize the clock window at once.
source "$(dirname "$0")/screenlib.sh"
start_xvfb
start_program
wait_window
full=$(xdotool getwindowgeometry --shell "$WIN" | sed -n 's/^WIDTH=//p')
open_settings
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab

# Each key with the size it leaves, in percent of the full clock.
steps=(Home:20 Right:21 Prior:31 Up:32 End:100 Left:99 Next:89 Down:88)
for step in "${steps[@]}"; do
  key=${step%%:*}
  percent=${step##*:}
  want=$((full * percent / 100))
  keys "$key"
  wait_for sh -c "[ \"\$(xdotool getwindowgeometry --shell $WIN | sed -n 's/^WIDTH=//p')\" = $want ]" ||
    fail "after $key the clock is $(xdotool getwindowgeometry --shell "$WIN" | sed -n 's/^WIDTH=//p') wide, not $want ($percent % of $full)"
done
close_settings
kill -TERM "$APP"
expect_exit 0
grep -q '^Size=88' "$SETTINGS" || fail "the size was not kept: $(grep '^Size' "$SETTINGS" || echo none)"
echo "ok: Tab reached the size bar and ${#steps[@]} keys sized the clock of $full px"

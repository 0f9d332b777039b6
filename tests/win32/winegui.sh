# Sourced by the scripts that drive the real Tocsal.exe on the Windows
# stage's display (no window manager), after they set gui_name: the tools
# and the environment checked, a work folder and the program's start in
# $app cleaned up at the end, the data folder's place in the prefix, and
# start_clock, which starts $exe and finds its clock window ($WIN).
convert=/usr/bin/convert
fail() {
  import -window root "/tmp/tocsal-$gui_name-failed.png" 2>/dev/null
  echo "FAIL: $*" >&2
  exit 1
}
for tool in xdotool import "$convert"; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || fail "needs DISPLAY and WINEPREFIX"

work=$(mktemp -d "/tmp/tocsal-$gui_name.XXXXXX")
app=
cleanup() {
  # This prefix's copy of the program only; the prefix's server stays for
  # the other tests.
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    timeout 30 wine taskkill /f /im tocsal.exe >/dev/null 2>&1
    wait "$app" 2>/dev/null
  fi
  # The data folder is the prefix's one for every test: a language file or
  # settings left in it would change what the later tests' programs show.
  rm -rf "$work" "${root:-}"
}
trap cleanup EXIT

programs="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
root="$programs/Orvak Enterprises"

wait_for() {  # seconds, then a command
  local limit=$(( $1 * 10 )); shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program and waits for the clock: the visible window of
# Tocsal.exe (other tests' programs show windows named Tocsal too) that is
# larger than the application window's single pixel.
start_clock() {
  wine "$exe" >"$work/program.log" 2>&1 &
  app=$!
  WIN=
  for _ in $(seq 150); do
    for w in $(xdotool search --onlyvisible --classname '^tocsal\.exe$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ "$WIDTH" -gt 16 ]; then
        WIN=$w
        break 2
      fi
    done
    kill -0 "$app" 2>/dev/null || fail "the program ended before it showed the clock: $(cat "$work/program.log")"
    sleep 0.2
  done
  [ -n "$WIN" ] || fail "no clock window within 30 s"
  # The first paint.
  sleep 1.5
}

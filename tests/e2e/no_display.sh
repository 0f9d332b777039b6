#!/usr/bin/env bash
# Started with no display to open: one line on standard error naming the
# display, status 1 (not an abort with a core dump), nothing written.
source "$(dirname "$0")/lib.sh"
touch "$W/marker"
for display in "" ":$((RANDOM % 1000 + 7000))"; do
  status=0
  if [ -z "$display" ]; then env -u DISPLAY -u WAYLAND_DISPLAY "$PROGRAM" >"$W/out.log" 2>"$W/err.log" || status=$?
  else DISPLAY=$display "$PROGRAM" >"$W/out.log" 2>"$W/err.log" || status=$?; fi
  [ "$status" -eq 1 ] || { cat "$W/err.log" >&2; fail "display '$display': status $status, not 1"; }
  [ ! -s "$W/out.log" ] || fail "display '$display': something went to standard output"
  [ "$(wc -l <"$W/err.log")" -eq 1 ] || { cat "$W/err.log" >&2; fail "display '$display': not one line on standard error"; }
  if [ -z "$display" ]; then grep -q 'DISPLAY is not set' "$W/err.log" || fail "the line does not say DISPLAY is unset"
  else grep -qF "\"$display\"" "$W/err.log" || { cat "$W/err.log" >&2; fail "the line does not name $display"; }; fi
done
changed=$(find "$HOME" -newer "$W/marker")
[ -z "$changed" ] || fail "written without a display: $changed"
echo "ok: $(cat "$W/err.log")"

#!/usr/bin/env bash
# The real program in hostile surroundings. The instance lock's path taken by
# a pipe, a folder or a link to a file elsewhere, a data folder that names a
# file, no home folder at all: one line on standard error, status 1, no
# window, nothing written. HOME unset (as root): the password database's
# home. A home with a backslash in its name: the files land inside it. The
# settings file or the language file a pipe: the start goes on and SIGTERM
# ends the program in order.
FAULT_MOUNTS=1
source "$(dirname "$0")/faultlib.sh"
ACTIVE="$DATA/System/Critical/Active"
LOCK="$ACTIVE/Tocsal"
start_xvfb

# The program ends at once with status 1, one line naming the reason on
# standard error, and no window.
expect_refusal() {  # reason
  expect_end 10 1
  [ "$(grep -c '^tocsal: ' "$W/program.log")" -eq 1 ] || { cat "$W/program.log" >&2; fail "not one line on standard error"; }
  grep -q "^tocsal: .*$1" "$W/program.log" || { cat "$W/program.log" >&2; fail "the line does not say: $1"; }
  [ -z "$(mapped_windows)" ] || fail "a window was shown"
  [ ! -e "$SETTINGS" ] || fail "the settings were written"
}

reset_lock() { rm -rf "$LOCK" "$W/outside"; mkdir -p "$ACTIVE"; }

reset_lock
mkfifo "$LOCK"
start_program
expect_refusal "instance lock .* is not a regular file"
echo "ok: the lock is a pipe"

reset_lock
mkdir "$LOCK"
start_program
expect_refusal "instance lock .* is not a regular file"
echo "ok: the lock is a folder"

reset_lock
printf 'keep' >"$W/outside"
ln -s "$W/outside" "$LOCK"
start_program
expect_refusal "instance lock .* is not a regular file"
[ "$(cat "$W/outside")" = keep ] || fail "the lock's link target was written"
echo "ok: the lock is a link; its target stayed as it was"
reset_lock

touch "$W/datafile"
XDG_DATA_HOME="$W/datafile" start_program
expect_refusal "instance lock"
[ ! -s "$W/datafile" ] || fail "the file named by XDG_DATA_HOME was written"
echo "ok: XDG_DATA_HOME names a file"

# A home with a backslash: everything below it, nothing in a sibling "ho/me".
mkdir -p "$W/ho\\me" "$W/ho"
HOME="$W/ho\\me" start_program
wait_window
stop_program
[ -f "$W/ho\\me/.local/share/applications/Orvak Enterprises/System/Critical/Settings/Tocsal.INI" ] ||
  fail "the settings were not written below the home with a backslash"
[ -z "$(ls -A "$W/ho")" ] || fail "files landed in the sibling folder: $(find "$W/ho" | head -n 3)"
echo "ok: a backslash in HOME is part of its name"

# The settings file and the language file as pipes: read as missing.
rm -rf "$DATA/System"
mkdir -p "$SETTINGS_DIR" "$DATA/System/Critical/Language"
mkfifo "$SETTINGS" "$DATA/System/Critical/Language/language.ll2"
start_program
wait_window
stop_program
[ -f "$SETTINGS" ] && [ ! -p "$SETTINGS" ] || fail "the save at the end did not replace the pipe with a file"
expect_complete
echo "ok: settings and language files as pipes: the start went on, SIGTERM ended it"
rm -rf "$DATA/System"

AS_STRANGER=(setpriv --reuid=54321 --regid=54321 --clear-groups)
if [ "$(id -u)" = 0 ] && ! "${AS_STRANGER[@]}" test -x "$PROGRAM"; then
  echo "skipped: a user without a password entry cannot run $PROGRAM here"
elif [ "$(id -u)" = 0 ]; then
  # Neither HOME nor an entry in the password database.
  mkdir -m 777 "$W/cwd"
  (cd "$W/cwd" && env -u HOME "${AS_STRANGER[@]}" "$PROGRAM" >"$W/program.log" 2>&1) &
  APP=$!
  PIDS+=($APP)
  expect_refusal "no home folder"
  [ -z "$(ls -A "$W/cwd")" ] || fail "files were written in the working folder"
  [ ! -e "/.local" ] && [ ! -e "/.config/autostart" ] || fail "files were written below /"
  echo "ok: no home folder at all"

  ROOT_HOME=$(getent passwd 0 | cut -d: -f6)
  if ! can_mount; then
    echo "skipped: HOME unset as root needs a mount namespace for $ROOT_HOME"
  elif [[ "$(realpath "$PROGRAM")" == "$ROOT_HOME"/* ]]; then
    echo "skipped: HOME unset as root: the program lies below $ROOT_HOME, which the check covers"
  else
    # HOME unset as root: root's home from the password database, covered
    # by a tmpfs of the test's own.
    mount_tmpfs "$ROOT_HOME" 64m
    env -u HOME "$PROGRAM" >"$W/program.log" 2>&1 &
    APP=$!
    PIDS+=($APP)
    wait_window
    stop_program
    [ -f "$ROOT_HOME/.local/share/applications/Orvak Enterprises/System/Critical/Active/Tocsal" ] ||
      fail "HOME unset: the data root is not below $ROOT_HOME"
    [ ! -e "/.local" ] || fail "HOME unset: files were written below /"
    echo "ok: HOME unset: the password database's home $ROOT_HOME"
  fi
fi

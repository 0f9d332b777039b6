# The options answered before the clock starts: status, output, and not one
# file written. No display is given, so an answer that reached the window
# system would end with Qt's abort instead.
set -euo pipefail

PROGRAM=${1:?program path}
W=$(mktemp -d /tmp/tocsal-cmdline.XXXXXX)
trap 'rm -rf "$W"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

S=$W/sandbox
mkdir -p "$S/home" "$S/run" "$S/tmp" "$S/cwd"
chmod 700 "$S/run"
export HOME=$S/home XDG_RUNTIME_DIR=$S/run TMPDIR=$S/tmp
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_DATA_HOME XDG_CONFIG_HOME
tree() { (cd "$S" && find . -printf '%p %s %T@\n' | sort); }
before=$(tree)

# arguments | status | what stdout holds | what stderr holds (grep -E; empty: nothing)
cases=(
  "--help|0|^Usage: tocsal .*--version.*Tocsal.INI.*SoundFont=|"
  "--version|0|^Tocsal 2\.00\.290$|"
  "--version --bogus|0|^Tocsal 2\.00\.290$|"
  "--bogus|2||^tocsal: unknown option '--bogus'; 'tocsal --help' lists the options$"
  "-h|2||unknown option '-h'"
  "--help=all|2||unknown option '--help=all'"
  "clock.ini --help|2||^tocsal: unexpected argument 'clock.ini'"
  "-|2||unexpected argument '-'"
  "-session|2||unknown option '-session'"
  "-session 1 2|2||unknown option '-session'"
)
for row in "${cases[@]}"; do
  IFS='|' read -r args status out err <<<"$row"
  set +e
  (cd "$S/cwd" && read -ra argv <<<"$args" && exec timeout 20 "$PROGRAM" "${argv[@]}") >"$W/out" 2>"$W/err"
  got=$?
  set -e
  [ "$got" = "$status" ] || fail "$args: status $got, wanted $status; stderr: $(cat "$W/err")"
  if [ -n "$out" ]; then
    tr '\n' ' ' <"$W/out" | sed 's/ $//' | grep -Eq "$out" || fail "$args: stdout is: $(cat "$W/out")"
  else
    [ ! -s "$W/out" ] || fail "$args: stdout should be empty: $(cat "$W/out")"
  fi
  if [ -n "$err" ]; then
    [ "$(wc -l <"$W/err")" -eq 1 ] || fail "$args: stderr should be one line: $(cat "$W/err")"
    grep -Eq "$err" "$W/err" || fail "$args: stderr is: $(cat "$W/err")"
  else
    [ ! -s "$W/err" ] || fail "$args: stderr should be empty: $(cat "$W/err")"
  fi
  [ "$(tree)" = "$before" ] || fail "$args: files were written: $(diff <(echo "$before") <(tree) || true)"
done

# The session manager's restart of the toolkit ("-session ID") is a plain
# start: here, without a display, it must get past the command line.
set +e
(cd "$S/cwd" && exec timeout 20 "$PROGRAM" -session 10d2a7c8e1000171 2>&1) >"$W/err"
got=$?
set -e
[ "$got" != 2 ] && ! grep -q "tocsal --help" "$W/err" || fail "-session ID was refused: status $got, $(cat "$W/err")"
rm -rf "$S/home" && mkdir "$S/home"

# An answer that cannot be written is a failure, not a silent success.
set +e
(cd "$S/cwd" && exec timeout 20 "$PROGRAM" --version) >/dev/full 2>"$W/err"
got=$?
set -e
[ "$got" = 1 ] || fail "--version into a full disk: status $got, wanted 1"
grep -q "could not be written" "$W/err" || fail "--version into a full disk: stderr is: $(cat "$W/err")"
echo "command line: ${#cases[@]} cases and a full output answered without a display or a file"

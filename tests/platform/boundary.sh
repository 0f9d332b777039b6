#!/usr/bin/env bash
# Who may include what (platform/README.md): Qt, FluidSynth, X and POSIX
# headers only in platform/linux/, the Windows SDK's only in
# platform/win32/system/, and a backend's own headers never from the
# contract, from platform/common/ or from the program's folders above
# platform/. The tests, tools, benchmarks and fuzz targets drive a backend
# directly and are not held to it.
# Usage: boundary.sh [source root]; prints each breach, fails on any.
set -uo pipefail
root=${1:-$(dirname "$0")/../..}
cd "$root" || exit 2

if git rev-parse --show-toplevel >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
fi

linux='<(Q[A-Za-z]*|Qt[A-Za-z]*/.*|fluidsynth.*|xcb/.*|X11/.*|unistd\.h|fcntl\.h|strings\.h|malloc\.h|sys/.*|pthread\.h|dlfcn\.h|poll\.h|pwd\.h|grp\.h|dirent\.h|spawn\.h|termios\.h|syslog\.h|sched\.h|semaphore\.h|utime\.h|libgen\.h|fnmatch\.h|glob\.h|netinet/.*|arpa/.*|linux/.*)>'
windows='<(windows|winsock2|ws2tcpip|mmsystem|shellapi|shlobj|objbase|sddl|shobjidl|commctrl|winuser|winbase|wingdi|winreg|shlwapi|ole2|oleauto|propidl)\.h>'
backend='"platform/(linux|win32)/'
seam='"platform/(backend|linux|win32)/'

inc='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
breaches=0
# Files of one side, one a line, and the includes among them that break a rule.
check() {
  local what=$1 flags=$2 pattern=$3
  shift 3
  [ "$#" -gt 0 ] || return 0
  local found
  found=$(grep -HnE $flags "$inc$pattern" "$@" | while IFS= read -r hit; do echo "$hit  <- $what"; done)
  [ -n "$found" ] || return 0
  echo "$found"
  breaches=$((breaches + $(wc -l <<<"$found")))
}

program=() not_linux=() not_system=() portable=() above=()
for file in "${files[@]}"; do
  case $file in
    tests/* | tools/* | bench/* | fuzz/*) continue ;;
  esac
  [ -f "$file" ] || continue
  program+=("$file")
  case $file in platform/linux/*) ;; *) not_linux+=("$file") ;; esac
  case $file in platform/win32/system/*) ;; *) not_system+=("$file") ;; esac
  case $file in
    platform/linux/* | platform/win32/*) ;;
    platform/common/* | platform/backend/*) portable+=("$file") ;;
    *) above+=("$file") ;;
  esac
done

check "a Linux backend header outside platform/linux/" "" "$linux" "${not_linux[@]}"
check "a Windows header outside platform/win32/system/" -i "$windows" "${not_system[@]}"
check "a backend header in portable code" "" "$backend" "${portable[@]}"
check "a backend header above the contract" "" "$seam" "${above[@]}"

if [ "$breaches" -gt 0 ]; then
  echo "FAIL: $breaches include(s) cross the platform boundary"
  exit 1
fi
echo "OK: ${#program[@]} files, every include on its side of the platform boundary"

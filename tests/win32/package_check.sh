#!/usr/bin/env bash
# The zip for users, made as `cmake --build build-win --target package`
# makes it: Tocsal.exe alone, importing only the system's own DLLs (the
# runtime is linked in), with the icon at 16, 32 and 48 pixels and the
# project's version and the manifest as resources.
#   package_check.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d /tmp/tocsal-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_check: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
zip=$work/out/Tocsal-$version-win32.zip
[ -f "$zip" ] || fail "no $zip"
mkdir "$work/x"
(cd "$work/x" && cmake -E tar xf "$zip")
files=$(cd "$work/x" && find . -type f | sort)
[ "$files" = "./Tocsal.exe" ] || fail "the zip holds: $files"
exe=$work/x/Tocsal.exe

system='^(advapi32|comctl32|comdlg32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|version|winmm)\.dll$'
headers=$(i686-w64-mingw32-objdump -p "$exe")
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z')
[ -n "$dlls" ] || fail "no imports read"
for dll in $dlls; do
  [[ $dll =~ $system ]] || fail "Tocsal.exe needs $dll, which Windows does not have"
done
grep -q 'Subsystem.*Windows GUI' <<<"$headers" || fail "Tocsal.exe would open a console"

resources=$(i686-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null)
grep -q "VALUE \"FileVersion\", \"$version\"" <<<"$resources" || fail "no file version $version"
grep -q "VALUE \"ProductVersion\", \"$version\"" <<<"$resources" || fail "no product version $version"
IFS=. read -r major minor patch <<<"$version"
grep -q "FILEVERSION $((10#$major)), $((10#$minor)), $((10#$patch)), 0" <<<"$resources" || fail "wrong numeric version"
grep -q 'Has 3 elements' <<<"$resources" || fail "the icon group is not the three sizes"
for size in 16 32 48; do
  # windres writes the width and height bytes as octal escapes.
  octal=$(printf '\\\\%03o' "$size")
  grep -q "\"$octal$octal\\\\000\\\\000\", 1, 32," <<<"$resources" || fail "no ${size} px icon of 32 bits"
done
# Else the system would stretch the clock's window on a screen above 100 %.
grep -q 'dpiAware' <<<"$resources" || fail "no manifest that declares the program aware of the screen's resolution"
echo "package_check: $(basename "$zip") holds Tocsal.exe ($(stat -c %s "$exe") bytes), imports: $(echo $dlls)"

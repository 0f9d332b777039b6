# `cmake --install --strip` into a scratch prefix: exactly the files a
# desktop needs, in their places, the icons at their sizes, and the
# launcher, the metainfo and the man page as their validators want them.
set -euo pipefail

BUILD=${TOCSAL_BINARY_DIR:?build folder}
SOURCE=${TOCSAL_SOURCE_DIR:?source folder}
W=$(mktemp -d /tmp/tocsal-install.XXXXXX)
trap 'rm -rf "$W"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli groff man file identify; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

P=$W/prefix
cmake --install "$BUILD" --prefix "$P" --strip >"$W/install.log" || { cat "$W/install.log" >&2; fail "install failed"; }

ID=org.example.Tocsal
expected=(bin/tocsal share/applications/$ID.desktop share/metainfo/$ID.metainfo.xml
  share/man/man1/tocsal.1 share/doc/tocsal/copyright share/icons/hicolor/scalable/apps/$ID.svg)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=(share/icons/hicolor/${size}x$size/apps/$ID.png); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$P" && find . -type f -printf '%P\n' | sort) \
  || fail "the installed files differ from the list above (< wanted, > installed)"

file -b "$P/bin/tocsal" | grep -q ', stripped' || fail "bin/tocsal is not stripped: $(file -b "$P/bin/tocsal")"
[ -x "$P/bin/tocsal" ] || fail "bin/tocsal is not executable"
for size in "${sizes[@]}"; do
  got=$(identify -format '%w %h %[channels]' "$P/share/icons/hicolor/${size}x$size/apps/$ID.png")
  case "$got" in "$size $size srgba"*) ;; *) fail "the $size px icon is $got" ;; esac
done
grep -q '<svg ' "$P/share/icons/hicolor/scalable/apps/$ID.svg" || fail "the scalable icon is no SVG"

# The launcher names the icon and the window class the clock gives its window.
desktop=$P/share/applications/$ID.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the launcher"
for line in "Exec=tocsal" "Icon=$ID" "StartupWMClass=$ID" "Categories=Utility;Clock;"; do
  grep -qxF "$line" "$desktop" || fail "the launcher lacks $line"
done

metainfo=$P/share/metainfo/$ID.metainfo.xml
appstreamcli validate --no-net --explain "$metainfo" >"$W/appstream.log" 2>&1 \
  || { cat "$W/appstream.log" >&2; fail "appstreamcli rejects the metainfo"; }
version=$("$P/bin/tocsal" --version | sed 's/^Tocsal //')
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$metainfo" || fail "the metainfo names no launcher"
# Every screenshot is one of the README's pictures.
shots=$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's|</image>||; s|.*/||')
[ -n "$shots" ] || fail "the metainfo has no screenshots"
for shot in $shots; do
  grep -q "docs/images/$shot" "$SOURCE/README.md" || fail "the screenshot $shot is not one of the README's pictures"
done

page=$P/share/man/man1/tocsal.1
warnings=$(groff -ww -z -man "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the man page: $warnings"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns about the man page: $warnings"
grep -q "Tocsal $version" "$page" || fail "the man page is not of version $version"
echo "installed ${#expected[@]} files; launcher, metainfo and man page pass their validators"

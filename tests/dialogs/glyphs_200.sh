#!/usr/bin/env bash
# The real settings dialog on an X screen at 200 % (Xft.dpi 192): the lists
# show the glyphs drawn at twice the size pixel for pixel, over the white
# of their rows, and not the small ones enlarged.
source "$(dirname "$0")/screenlib.sh"
need xrdb
TEXTPIC=${TOCSAL_BINARY_DIR:?}/tools/textpic/textpic
GLYPHS=$(cd "$(dirname "$0")/../../resources/glyphs" && pwd)
start_xvfb
echo "Xft.dpi: 192" | xrdb -merge
clear_of_quarter_hours
start_program
wait_window
open_settings
dialog_shot "$W/dialog.png"
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
# The left of the dialog at its pixels: the glyphs stand there, before the names.
convert "$W/dialog.png" -crop "70x$HEIGHT+0+0" +repage "$W/left.png"
for name in chime dial; do
  for size in "@2x" ""; do
    "$TEXTPIC" --color-bits 2 --bmp "$W/$name$size.bmp" "$GLYPHS/$name$size.pxm" "$W/$name$size.txt" >/dev/null
    convert "$W/$name$size.bmp" -fill white -opaque '#FF00FF' "$W/$name$size.png"
  done
  convert "$W/$name.png" -filter point -resize 200% "$W/$name-enlarged.png"
  # "0 @ x,y" where the picture is found exactly.
  found=$(compare -metric AE -subimage-search "$W/left.png" "$W/$name@2x.png" null: 2>&1 || true)
  [[ $found == "0 @ "* ]] || fail "no $name glyph at twice the size in the dialog: $found"
  enlarged=$(compare -metric AE -subimage-search "$W/left.png" "$W/$name-enlarged.png" null: 2>&1 || true)
  [[ $enlarged != "0 @ "* ]] || fail "the small $name glyph shows enlarged, at ${enlarged#0 @ }"
  echo "ok: the $name glyph at 200 % pixel for pixel, at ${found#0 @ }"
done
close_settings
kill -TERM "$APP"
expect_exit 0

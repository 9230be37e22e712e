#!/usr/bin/env bash
# Opens an empty native package in the real Plenar under a virtual X server and formats
# cells from the keyboard and the Format menu by its key letters: Ctrl+B on A1 and on B1,
# then Format > Font > Bold over A1:A2 (one bold cell and one plain: both turn plain) and
# twice over B1:B2 (plain, then both bold); Format > Text > Align Top and Center on C1;
# Format > Column > Page Break and Width... (2 of the user's unit) on column D, Format > Row >
# Height... (the same) on row 4 and Format > Row > Hidden on row 3. Saves with Ctrl+S, quits
# with Ctrl+Q and reads the package back through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Styled.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Styled.plenar' "$work/plenar.log" || exit 1
# Format > the submenu of the first key > the item of the second.
format_item() {
  xdotool key --clearmodifiers alt+o
  sleep 0.5
  xdotool key "$1"
  sleep 0.4
  xdotool key "$2"
  sleep 0.6
}
click_cell() {
  mouse_to_cell "$1" "$2"
  xdotool click 1
  sleep 0.3
}
# Two texts down column A, two down column B, one in C1.
for column in 0 1; do
  click_cell "$column" 0
  xdotool type --delay 40 "top$column"
  xdotool key --clearmodifiers Return
  sleep 0.3
  xdotool type --delay 40 "below$column"
  xdotool key --clearmodifiers Return
  sleep 0.3
done
click_cell 2 0
xdotool type --delay 40 "corner"
xdotool key --clearmodifiers Return
sleep 0.3
click_cell 0 0
xdotool key --clearmodifiers ctrl+b
sleep 0.4
click_cell 1 0
xdotool key --clearmodifiers ctrl+b
sleep 0.4
# A1:A2 and B1:B2: a click and a Shift-click.
click_cell 0 0
mouse_to_cell 0 1
xdotool keydown shift click 1 keyup shift
sleep 0.3
format_item f b
click_cell 1 0
mouse_to_cell 1 1
xdotool keydown shift click 1 keyup shift
sleep 0.3
format_item f b
import -window root "$work/plain.png"
format_item f b
click_cell 2 0
format_item t t
format_item t c
click_cell 3 0
format_item c p
# The size dialogs, typed into and confirmed with Return; row 3 hides last, as the rows below
# it move up.
size_dialog() {
  format_item "$1" "$2"
  wait_for_window "^$3\$" "$pid" "$work/plenar.log" >/dev/null || exit 1
  sleep 0.5
  xdotool type --delay 60 "2"
  xdotool key --clearmodifiers Return
  sleep 0.8
  refocus
}
size_dialog c w 'Column Width'
click_cell 0 3
size_dialog r h 'Row Height'
click_cell 0 2
format_item r d
click_cell 5 7
sleep 0.4
import -window root "$work/styled.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" formats > "$work/formats.txt"
"$tools/plenar_read_workbook" "$book" styles > "$work/styles.txt"
"$tools/plenar_read_workbook" "$book" lines > "$work/lines.txt"
echo "formats:"; cat "$work/formats.txt"
echo "styles:"; cat "$work/styles.txt"
echo "lines:"; cat "$work/lines.txt"
# Column A went plain from the mixed state; column B plain, then bold again.
awk -F'\t' '
  $1 == "A1" || $1 == "A2" { if ($5 != "plain") { print $1 " is " $5 ", expected plain"; bad = 1 } }
  $1 == "B1" || $1 == "B2" { if ($5 != "bold") { print $1 " is " $5 ", expected bold"; bad = 1 } }
  END { exit bad }' "$work/formats.txt"
# C1: centred (2) and at the top (0); a new cell sits at the bottom (2).
grep -q $'^C1\thorizontal 2\tvertical 0\t' "$work/styles.txt" || { echo "C1 is not centred at the top"; exit 1; }
# Two inches are 144 points, two centimetres 56.69: the unit follows the locale.
awk -F'\t' '
  function sized(v) { return (v > 143.9 && v < 144.1) || (v > 56.6 && v < 56.8) }
  { flags = $2 "\t" $3; sub(/^size /, "", $4); want = "hidden 0\tbreak 0"; fixed = 0 }
  $1 == "column D" { want = "hidden 0\tbreak 1"; fixed = 1 }
  $1 == "row 3" { want = "hidden 1\tbreak 0" }
  $1 == "row 4" { fixed = 1 }
  flags != want { print $1 ": " flags ", expected " want; bad = 1 }
  fixed && !sized($4) { print $1 " is " $4 " points, not two inches or centimetres"; bad = 1 }
  !fixed && sized($4) { print $1 " changed to " $4; bad = 1 }
  END { exit bad }' "$work/lines.txt"
echo "screenshots: $work/plain.png $work/styled.png"

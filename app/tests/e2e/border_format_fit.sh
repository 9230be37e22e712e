#!/usr/bin/env bash
# Opens an empty native package in the real Plenar under a virtual X server, types a long
# heading into A1 and a number into B2, selects B2:D4 with the mouse, gives it an outline
# border (Format > Border > Outline) and a currency format (Format > Number > Currency) from
# the menus by their key letters, fits column A by double-clicking the edge between the A and
# B headers, names column B and row 1 through Format > Column > Name... and Format > Row >
# Name..., takes a screenshot, saves with Ctrl+S and quits with Ctrl+Q; then reads the
# package back through the engine: the border around B2:D4 and only there, the currency
# format on the block, column A wider than the default and B as it was, and the two names.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Formatted.plenar empty
"$tools/plenar_read_workbook" "$book" widths > "$work/before.txt"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Formatted.plenar' "$work/plenar.log" || exit 1
mouse_to_cell 0 0
xdotool click 1
sleep 0.3
xdotool type --delay 40 "Quarterly revenue by region"
xdotool key --clearmodifiers Return
sleep 0.3
mouse_to_cell 1 1
xdotool click 1
sleep 0.3
xdotool type --delay 40 "1234.5"
xdotool key --clearmodifiers Return
sleep 0.3
# B2:D4: a click on B2, a Shift-click on D4.
mouse_to_cell 1 1
xdotool click 1
sleep 0.2
mouse_to_cell 3 3
xdotool keydown shift click 1 keyup shift
sleep 0.3
# Format > Border > Outline, then Format > Number > Currency.
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key b
sleep 0.4
import -window root "$work/border-menu.png"
xdotool key o
sleep 0.5
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key n
sleep 0.4
xdotool key c
sleep 0.5
# The edge between the A and B column headers: a double click fits column A.
xdotool mousemove --window "$window" $(grid_column_edge 0)
sleep 0.4
xdotool click --repeat 2 --delay 60 1
sleep 0.8
# Away from the block, so that its border shows on its own.
mouse_to_cell 5 7
xdotool click 1
sleep 0.6
import -window root "$work/formatted.png"
# B1 (column A is wider now: a click on A1 and a step right), then its column's and its
# row's names; the row name widens the row header, so no cell is clicked after it.
name_through_menu() {
  refocus
  xdotool key --clearmodifiers alt+o
  sleep 0.5
  xdotool key "$1"
  sleep 0.4
  xdotool key n
  wait_for_window '^Name$' "$pid" "$work/plenar.log" >/dev/null || exit 1
  sleep 0.5
  xdotool type --delay 40 "$2"
  xdotool key --clearmodifiers Return
  sleep 0.8
}
mouse_to_cell 0 0
xdotool click 1
sleep 0.3
xdotool key --clearmodifiers Right
sleep 0.3
name_through_menu c Amount
name_through_menu r Heading
refocus
import -window root "$work/named.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" formats > "$work/formats.txt"
"$tools/plenar_read_workbook" "$book" widths > "$work/after.txt"
"$tools/plenar_read_workbook" "$book" names > "$work/names.txt"
echo "names:"; cat "$work/names.txt"
echo "formats:"; cat "$work/formats.txt"
echo "widths before:"; cat "$work/before.txt"
echo "widths after:"; cat "$work/after.txt"
# B2:D4 carries the outline: top on row 2, bottom on row 4, left on B, right on D; every
# cell of the block is a currency cell; nothing outside the block has either.
awk -F'\t' '
  { name = $1; col = substr(name, 1, 1); row = substr(name, 2) + 0
    inside = (col >= "B" && col <= "D" && row >= 2 && row <= 4)
    want = ""
    if (inside) {
      if (row == 2) want = want " top"
      if (row == 4) want = want " bottom"
      if (col == "B") want = want " left"
      if (col == "D") want = want " right"
    }
    sub(/^ /, "", want); if (want == "") want = "none"
    if ($3 != "lines " want) { print name ": " $3 ", expected lines " want; bad = 1 }
    if (inside && $2 != "currency") { print name ": format " $2 ", expected currency"; bad = 1 }
    if (!inside && $2 == "currency") { print name ": currency outside the block"; bad = 1 }
  }
  $1 == "B2" && $4 !~ /234[.,]50/ { print "B2 shows " $4; bad = 1 }
  END { exit bad }' "$work/formats.txt"
awk -F'\t' 'NR == FNR { old[$1] = $2; next }
            $1 == "A" && !($2 > old["A"] + 20) { print "column A is " $2 ", not fitted (was " old["A"] ")"; bad = 1 }
            $1 == "B" && $2 != old["B"] { print "column B changed to " $2; bad = 1 }
            END { exit bad }' "$work/before.txt" "$work/after.txt"
printf 'column B\tAmount\nrow 1\tHeading\n' | diff - "$work/names.txt"
echo "screenshots: $work/formatted.png $work/named.png"

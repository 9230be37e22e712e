#!/usr/bin/env bash
# Sheets and the autofilter in the real Plenar under a virtual X server, with real keys and
# clicks: Insert > Sheet adds a sheet through the name dialog, Format > Sheet > Rename names
# it "Data", Format > Sheet > Size makes it 40 columns by 1,000 rows, a text goes into row
# 900, a small table gets an autofilter whose handle's pop-up keeps the rows showing "x";
# Ctrl+S saves and the package is opened again in the program (screenshots of each step),
# then read back through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Sheets.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Sheets.plenar' "$work/plenar.log" || exit 1
# An item of Format > Sheet by its mnemonic, then its dialog. Arguments: the key, the
# dialog's title.
sheet_menu_dialog() {
  refocus
  xdotool key --clearmodifiers alt+o
  sleep 0.5
  xdotool key s
  sleep 0.4
  xdotool key "$1"
  wait_for_window "^$2\$" "$pid" "$work/plenar.log" >/dev/null || return 1
  sleep 0.5
}
# The pop-up handle in the bottom right corner of A1 (9 by 10 points), in window pixels.
handle_of_a1() {
  grid_at $((COLUMN_WIDTH - 4)) $((ROW_HEIGHT - 4))
}

# Insert > Sheet: the fifth item of the menu; the name dialog proposes "Sheet2".
xdotool key --clearmodifiers alt+i
sleep 0.6
xdotool key --delay 120 Down Down Down Down
sleep 0.3
import -window root "$work/1-insert-menu.png"
xdotool key Return
wait_for_window '^Name$' "$pid" "$work/plenar.log" >/dev/null || exit 1
sleep 0.5
import -window root "$work/1b-name.png"
xdotool key Return
sleep 0.8

# Format > Sheet > Rename...: "Data".
sheet_menu_dialog r Name || exit 1
xdotool type --delay 60 "Data"
sleep 0.3
import -window root "$work/2-rename.png"
xdotool key Return
sleep 0.8

# Format > Sheet > Size...: 40 columns, 1000 rows.
sheet_menu_dialog s 'Sheet Size' || exit 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "40"
xdotool key Tab
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "1000"
sleep 0.3
import -window root "$work/3-size.png"
xdotool key Return
sleep 0.8

# A small table in A1:B4, then row 900 of column B, counted back from the sheet's end.
refocus
for text in Kind x y x; do
  xdotool type --delay 60 "$text"
  xdotool key Return
done
xdotool key --clearmodifiers ctrl+Home
xdotool key Tab
for text in Count 1 2 3; do
  xdotool type --delay 60 "$text"
  xdotool key Return
done
xdotool key --clearmodifiers alt+Down
sleep 0.3
xdotool key --delay 15 --repeat 100 Up
xdotool type --delay 60 "row 900"
xdotool key Return
sleep 0.5
import -window root "$work/4-row-900.png"

# Format > Autofilter on the table's header row, then the handle of A1.
xdotool key --clearmodifiers ctrl+Home
sleep 0.3
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key a
sleep 0.8
import -window root "$work/5-autofilter.png"
read -r x y < <(handle_of_a1)
xdotool mousemove --window "$window" "$x" "$y" click 1
sleep 0.8
import -window root "$work/6-pop-up.png"
# Sort Ascending, Sort Descending, (Show All Rows is off), then the first value "x".
xdotool key --delay 150 Down Down Down
sleep 0.3
import -window root "$work/7-choice.png"
xdotool key Return
sleep 0.8
import -window root "$work/8-filtered.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1

# The saved package in the program again.
open_and_focus "$plenar" "$book" 'Sheets.plenar' "$work/plenar-again.log" || exit 1
sleep 0.8
import -window root "$work/9-reopened.png"
quit_with_ctrl_q "$pid" "$work/plenar-again.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" sheets > "$work/sheets.txt"
echo "read back:"; cat "$work/sheets.txt"
printf '%b' 'sheet Sheet1 26 columns 256 rows\nhidden \nsheet Data 40 columns 1000 rows\nhidden 3\nautofilter row 1 columns A:B A=x\nA1\tKind\tKind\nB1\tCount\tCount\nA2\tx\tx\nB2\t1\t1\nA3\ty\ty\nB3\t2\t2\nA4\tx\tx\nB4\t3\t3\nB900\trow 900\trow 900\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/sheets.txt"
echo "screenshots: $work/*.png"

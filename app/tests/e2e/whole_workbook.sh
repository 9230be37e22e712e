#!/usr/bin/env bash
# One piece of work in the real Plenar under a virtual X server, as a user does it with real
# keys and clicks: an Excel workbook from another program is opened; Insert > Sheet adds
# "Summary" after its first sheet; Insert > Rows puts a header row on top and two rows into
# the table, which get new entries; totals are typed under the table and formulas reading
# the first sheet on Summary; the amounts get a currency format on the inspector's Format
# pane, the headings bold from the Format menu and a background and a bottom line on the
# Graphic pane; Insert > Chart draws the table, and the chart is dragged beside it;
# Format > Sort orders the rows by amount, descending; Format > Autofilter and a handle's
# pop-up keep the row whose count is 7; File > Print writes a PDF through the print dialog;
# Ctrl+S saves as a native workbook, Ctrl+Q quits, and the workbook is opened again.
# Screenshots of each step; the PDF is checked with pdfinfo, pdftotext and pdftoppm, and the
# saved workbook is read back through the engine.
# Arguments: the Plenar executable, a work folder, the shared test data folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo pdfinfo pdftotext pdftoppm
require_shared_data "$3" data/xls/sumifformula.xls

tools="$(dirname "$plenar")"
prepare_work "$work" out
# 1000 to 5000 in A1:A5, 1 to 5 in B1:B5 and =SUMIF(A1:A5;">4000";B1:B5) in C1, three sheets.
cp "$shared/data/xls/sumifformula.xls" "$work/sumifformula.xls"
chmod u+w "$work/sumifformula.xls"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
log="$work/plenar.log"
shot() { import -window root "$work/$1.png"; }
# A menu by its key letter, then the keys that choose in it.
menu() {
  local letter="$1"; shift
  xdotool key --clearmodifiers "alt+$letter"
  sleep 0.6
  xdotool key --delay 250 "$@"
  sleep 0.8
}
# Moves the current cell to a cell counted from A1 with the arrow keys; optionally widens
# the selection by columns and rows. Arguments: column, row, columns more, rows more.
select_cells() {
  xdotool key --clearmodifiers ctrl+Home
  local i
  for ((i = 0; i < $2; i++)); do xdotool key --delay 30 Down; done
  for ((i = 0; i < $1; i++)); do xdotool key --delay 30 Right; done
  for ((i = 0; i < ${3:-0}; i++)); do xdotool key --delay 30 shift+Right; done
  for ((i = 0; i < ${4:-0}; i++)); do xdotool key --delay 30 shift+Down; done
  sleep 0.4
}
# Types each text and Return: down one column from the current cell.
type_down() {
  for text in "$@"; do
    xdotool type --delay 40 "$text"
    xdotool key --clearmodifiers Return
    sleep 0.2
  done
}

wait_for_display
open_and_focus "$plenar" "$work/sumifformula.xls" 'sumifformula.xls' "$log" || exit 1
# Room for the table and a chart beside it.
xdotool windowsize "$window" 1000 700
sleep 1
refocus
shot 01-opened

# Insert > Sheet, named Summary in its dialog: it comes after the first sheet and is shown.
menu i s
wait_for_window '^Name$' "$pid" "$log" >/dev/null || exit 1
sleep 0.5
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 "Summary"
shot 02-name-dialog
xdotool key Return
sleep 1
refocus
shot 03-summary-added

# Back on the first sheet: a header row above the table, then two rows at rows 4 and 5.
xdotool key --clearmodifiers ctrl+Prior
sleep 0.8
select_cells 0 0
menu i r
type_down Amount
select_cells 1 0
type_down Count
select_cells 0 3 0 1
menu i r
shot 04-rows-inserted
select_cells 0 3
type_down 4500 2500
select_cells 1 3
type_down 6 7
# Totals under the table, one empty row below it.
select_cells 0 9
xdotool type --delay 40 "=SUM(A2:A8)"
xdotool key Tab
xdotool type --delay 40 "=SUM(B2:B8)"
xdotool key Return
sleep 0.5
shot 05-table

# Summary reads the first sheet.
xdotool key --clearmodifiers ctrl+Next
sleep 0.8
select_cells 0 0
type_down Total "Over 4000" Average
select_cells 1 0
type_down "=Sheet1!A10" "=Sheet1!C2" "=AVERAGE(Sheet1!A2:A8)"
shot 06-summary-formulas
xdotool key --clearmodifiers ctrl+Prior
sleep 0.8

# The amounts and their total: Currency without decimals on the Format pane.
select_cells 0 1 0 8
inspector=$(open_inspector_pane 3 "$log") || exit 1
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
xdotool mousemove --window "$inspector" $(window_at 160 48) click 1
sleep 0.6
xdotool key --delay 150 Home Down Down Return
sleep 0.6
xdotool mousemove --window "$inspector" $(window_at 150 111) click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "0"
xdotool key --clearmodifiers Return
sleep 0.6
shot 07-format-pane
# The headings: Format > Font > Bold, then on the Graphic pane a background from the colour
# panel its well opens, and a bottom line.
refocus
select_cells 0 0 1 0
menu o f b
xdotool mousemove --window "$inspector" $((34 * 4 + 17)) 14 click 1
sleep 0.8
xdotool mousemove --window "$inspector" $(window_at 141 76) click 1
colors=$(wait_for_window '^Colors$' "$pid" "$log") || exit 1
sleep 0.8
# The light yellow of the basic colours.
xdotool mousemove --window "$colors" $(window_at 221 138) click 1
sleep 0.6
xdotool mousemove --window "$inspector" $(window_at 71 202) click 1
sleep 0.6
shot 08-graphic-pane
# The well lets the panel go; Escape closes the panel.
xdotool mousemove --window "$inspector" $(window_at 141 76) click 1
sleep 0.3
xdotool windowfocus --sync "$colors" 2>/dev/null || xdotool windowfocus "$colors"
xdotool key Escape
sleep 0.6

# A1:B8, Insert > Chart; the chart is dragged to the right of the table.
refocus
select_cells 0 0 1 7
menu i h
xdotool mousemove --window "$window" $(grid_at 210 134) mousedown 1
sleep 0.2
for x in 260 360 460 560; do xdotool mousemove --window "$window" $(grid_at "$x" 134); sleep 0.1; done
xdotool mouseup 1
sleep 0.8
shot 09-chart
# A click on an empty cell under the table ends the chart's selection.
xdotool mousemove --window "$window" $(grid_at 26 154) click 1
sleep 0.5

# A2:B8, Format > Sort...: by column A, descending.
select_cells 0 1 1 6
menu o o
wait_for_window '^Sort$' "$pid" "$log" >/dev/null || exit 1
sleep 0.8
xdotool key --delay 200 Tab Down
sleep 0.4
shot 10-sort-dialog
xdotool key Return
sleep 1
refocus
shot 11-sorted

# Format > Autofilter on the header row, then the handle at the bottom right of B1, which
# ends 104 points right of A1's left edge, in a row 13 points high as the workbook sizes
# them: the counts in order, and 7.
select_cells 0 0
menu o a
xdotool mousemove --window "$window" $(grid_at 100 7) click 1
sleep 0.8
xdotool key --delay 120 Down Down Down Down Down Down Down Down Down Down Down
sleep 0.4
shot 12-filter-pop-up
xdotool key Return
sleep 0.8
shot 13-filtered

# File > Print...: the PDF printer, its output file typed into the dialog.
menu f p
wait_for_window '^Print$' "$pid" "$log" >/dev/null || exit 1
sleep 1
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/out/Printed.pdf"
sleep 0.3
shot 14-print-dialog
xdotool key Return
for _ in $(seq 1 150); do
  if [ -s "$work/out/Printed.pdf" ]; then break; fi
  sleep 0.2
done
[ -s "$work/out/Printed.pdf" ] || { echo "no PDF printed"; cat "$log"; exit 1; }
sleep 1

# Ctrl+S asks where the native workbook goes; Ctrl+Q.
refocus
xdotool key --clearmodifiers ctrl+s
wait_for_window '^Save Document$' "$pid" "$log" >/dev/null || exit 1
sleep 0.8
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/Whole.plenar"
shot 15-save-dialog
xdotool key Return
window=$(wait_for_window 'Whole.plenar' "$pid" "$log") || exit 1
sleep 1
refocus
shot 16-saved
quit_with_ctrl_q "$pid" "$log" || exit 1

# Opened again: the filtered table, the chart, then the Summary sheet.
open_and_focus "$plenar" "$work/Whole.plenar" 'Whole.plenar' "$work/plenar-again.log" || exit 1
sleep 1
shot 17-reopened
xdotool key --clearmodifiers ctrl+Next
sleep 0.8
shot 18-reopened-summary
quit_with_ctrl_q "$pid" "$work/plenar-again.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work"
book="$work/Whole.plenar"

# The PDF: the visible row of the filtered table and the chart's axis; no hidden row.
pdfinfo "$work/out/Printed.pdf" > "$work/pdfinfo.txt"
cat "$work/pdfinfo.txt"
pages=$(awk '/^Pages:/ {print $2}' "$work/pdfinfo.txt")
[ "${pages:-0}" -ge 1 ] || { echo "the PDF has no page"; exit 1; }
pdftotext -layout "$work/out/Printed.pdf" "$work/printed.txt"
for text in Amount Count "5,000.00"; do
  grep -q -- "$text" "$work/printed.txt" || { echo "the PDF lacks $text:"; cat "$work/printed.txt"; exit 1; }
done
amounts=$(grep -oE '\$ ?[0-9,]+' "$work/printed.txt" | tr -d ' ,' | tr '\n' ' ')
[ "$amounts" = '$2500 ' ] || { echo "the PDF prints other amounts than the one the filter keeps: $amounts"; cat "$work/printed.txt"; exit 1; }
pdftoppm -r 50 -png "$work/out/Printed.pdf" "$work/page"

# Sheets in order, the hidden rows and the filter, every cell with its formula and value. The
# opened sheet got the room of a new sheet beyond its data (A1:C5): 3 + 26 columns, 5 + 256 rows.
"$tools/plenar_read_workbook" "$book" sheets > "$work/sheets.txt"
echo "sheets:"; cat "$work/sheets.txt"
printf '%b' 'sheet Sheet1 29 columns 261 rows\nhidden 2 3 4 5 7 8 9 10\nautofilter row 1 columns A:C B=7\n' \
  'A1\tAmount\tAmount\nB1\tCount\tCount\n' \
  'A2\t5000\t5000\nB2\t5\t5\nC2\t=SUMIF(A2:A8;">4000";B2:B8)\t11\n' \
  'A3\t4500\t4500\nB3\t6\t6\nA4\t4000\t4000\nB4\t4\t4\nA5\t3000\t3000\nB5\t3\t3\n' \
  'A6\t2500\t2500\nB6\t7\t7\nA7\t2000\t2000\nB7\t2\t2\nA8\t1000\t1000\nB8\t1\t1\n' \
  'A10\t=SUM(A2:A8)\t22000\nB10\t=SUM(B2:B8)\t28\n' \
  'sheet Summary 26 columns 256 rows\nhidden \n' \
  'A1\tTotal\tTotal\nB1\t=Sheet1!A10\t22000\nA2\tOver 4000\tOver 4000\nB2\t=Sheet1!C2\t11\n' \
  'A3\tAverage\tAverage\nB3\t=AVERAGE(Sheet1!A2:A8)\t3142.85714285714\n' \
  'sheet Sheet2 26 columns 256 rows\nhidden \nsheet Sheet3 26 columns 256 rows\nhidden \n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/sheets.txt"

# The chart over the sorted table.
"$tools/plenar_read_workbook" "$book" charts > "$work/charts.txt"
echo "charts:"; cat "$work/charts.txt"
printf 'chart kind 8\trange Sheet1!A1:B8\n' > "$work/expected-charts.txt"
diff "$work/expected-charts.txt" "$work/charts.txt"

# The formats: bold headings over currency amounts (the name, kind and weight of A1:B4).
"$tools/plenar_read_workbook" "$book" formats | awk -F '\t' '$1 ~ /^[AB][1-4]$/ {print $1 "\t" $2 "\t" $5}' > "$work/formats.txt"
echo "formats:"; cat "$work/formats.txt"
printf '%b' 'A1\tgeneral\tbold\nB1\tgeneral\tbold\nA2\tcurrency\tplain\nB2\tgeneral\tplain\n' \
  'A3\tcurrency\tplain\nB3\tgeneral\tplain\nA4\tcurrency\tplain\nB4\tgeneral\tplain\n' > "$work/expected-formats.txt"
diff "$work/expected-formats.txt" "$work/formats.txt"

# The headings' background and bottom line from the Graphic pane, and the chart.
"$tools/plenar_read_looks" "$book" > "$work/looks.txt"
echo "looks:"; cat "$work/looks.txt"
for cell in A1 B1; do
  grep -qP "^$cell\tbackground #ffff7f\tbottom \d+ #000000$" "$work/looks.txt" || { echo "$cell lacks its background and line"; exit 1; }
done
[ "$(grep -c -v -P '^(A1|B1|graphic)\t' "$work/looks.txt")" -eq 0 ] || { echo "other cells got a look"; exit 1; }
[ "$(grep -c '^graphic' "$work/looks.txt")" -eq 1 ]
echo "screenshots: $work/*.png"

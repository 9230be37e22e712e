#!/usr/bin/env bash
# Sorting whole columns through the sort dialog in the real Plenar under a virtual X server, on
# a sheet of 1,000,000 rows whose A1:C20 hold 1 to 20, a shuffle of them and c1 to c20: columns
# A:C are selected whole (Ctrl+Space, Shift+Right) and the dialog, in its columns direction,
# offers the rows 1 to 20 that hold cells, not a million; the columns are sorted descending by
# row 2, then the same columns' rows ascending by column A, which keeps the table at the top
# (the empty rows below it are no part of the sort). Screenshots of the dialog, its key
# list and the sheet; then save, quit, and the package read back holds what a model of the
# steps gives, with nothing written below row 20.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo python3

new_workbook "$plenar" "$work" Columns.plenar table 1000000

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Columns.plenar' "$work/plenar.log" || exit 1
refocus() {
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.3
}
# Columns A:C whole, then Format > Sort...
open_sort() {
  xdotool key --delay 120 ctrl+Home ctrl+space shift+Right shift+Right
  sleep 0.3
  xdotool key --clearmodifiers alt+o
  sleep 0.6
  xdotool key o
  dialog=$(wait_for_window '^Sort$' "$pid" "$work/plenar.log") || exit 1
  sleep 0.8
}
# The columns by row 2 (the second key), descending; the key list is opened and shown first.
open_sort
xdotool key --clearmodifiers alt+Down
sleep 0.8
import -window root "$work/sort-keys.png"
xdotool key Escape
sleep 0.3
xdotool key --delay 200 Down Tab Down
sleep 0.5
import -window root "$work/sort-dialog.png"
xdotool key Return
refocus
sleep 2
import -window root "$work/sorted-columns.png"
# The rows of the same columns by column A (the first key), ascending.
open_sort
xdotool key --clearmodifiers alt+r
sleep 0.5
import -window root "$work/sort-rows-dialog.png"
xdotool key Return
refocus
sleep 2
xdotool key --delay 120 ctrl+Home
sleep 0.5
import -window root "$work/sorted-rows.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"

# What the two sorts make of the table, worked out apart from Plenar: rows as [A, B, C].
expected=$(python3 - <<'PY'
rows = [[r + 1, r * 7 % 20 + 1, "c%d" % (r + 1)] for r in range(20)]
# Columns by row 2 descending: the numbers 8 (B) and 2 (A), then the text (C), as texts sort
# before numbers ascending.
order = sorted(range(3), key=lambda c: (0, rows[1][c]) if isinstance(rows[1][c], str) else (1, rows[1][c]))[::-1]
rows = [[row[c] for c in order] for row in rows]
# Rows by column A ascending; the empty rows below keep their place after the table.
rows.sort(key=lambda row: row[0])
lines = []
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        lines.append("%s%d\t%s\t%s" % ("ABC"[c], r + 1, value, value))
print("\\n".join(lines), end="\\n")
PY
)
expect_cells "$book" "$work" "$expected"
echo "screenshots: $work/sort-keys.png $work/sort-dialog.png $work/sorted-columns.png $work/sort-rows-dialog.png $work/sorted-rows.png"

#!/usr/bin/env bash
# Whole-table commands on a long table in the real Plenar under a virtual X server: a sheet of
# 3,000 rows of 10 columns (numbers, texts and three formula columns) is
# selected whole and emptied with the Delete key, and Undo brings it back; =A2*2 in K2 is
# filled down to the table's last row (Alt+Shift+Down, Ctrl+D); the whole sheet is sorted
# descending by column A through the sort dialog. Screenshots after each step; then save,
# quit, and the package read back holds the table whole, sorted, with K twice A in every row.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"
rows=3000

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo python3

new_workbook "$plenar" "$work" Long.plenar long "$rows"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Long.plenar' "$work/plenar.log" || exit 1
# Each step waits for what it changes to show (the edited mark in the window's name, a dialog
# with the keyboard, a dialog gone) rather than for a while: on a loaded machine a command
# on 3,000 rows outlasts any fixed pause.
edited='^Long\.plenar\* - Plenar$'
saved='^Long\.plenar - Plenar$'
wait_for_title "$saved" "$pid" "$work/plenar.log" || exit 1
import -window root "$work/opened.png"
xdotool key --delay 150 ctrl+Home ctrl+a Delete
wait_for_title "$edited" "$pid" "$work/plenar.log" || exit 1
import -window root "$work/deleted.png"
xdotool key --clearmodifiers ctrl+z
wait_for_title "$saved" "$pid" "$work/plenar.log" || exit 1
import -window root "$work/undone.png"
# K2, then down to the table's last filled row of column K, then Fill Down.
xdotool key --delay 80 ctrl+Home Down Right Right Right Right Right Right Right Right Right Right alt+shift+Down
xdotool key --clearmodifiers ctrl+d
wait_for_title "$edited" "$pid" "$work/plenar.log" || exit 1
import -window root "$work/filled.png"
# The whole sheet, Format > Sort...: column A (the first key) descending.
xdotool key --delay 150 ctrl+Home ctrl+a
xdotool key --clearmodifiers alt+o
sleep 0.6
xdotool key o
dialog=$(wait_for_window '^Sort$' "$pid" "$work/plenar.log") || exit 1
wait_for_focus "$dialog" "$pid" "$work/plenar.log" || exit 1
xdotool key --delay 200 Tab Down
import -window root "$work/sort-dialog.png"
xdotool key Return
wait_for_window_gone '^Sort$' "$pid" "$work/plenar.log" || exit 1
refocus
xdotool key --delay 150 ctrl+Home
# The save comes after the sort in the program's queue: once the window drops the edited
# mark both are done.
xdotool key --clearmodifiers ctrl+s
wait_for_title "$saved" "$pid" "$work/plenar.log" || exit 1
import -window root "$work/sorted.png"
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"

"$tools/plenar_read_workbook" "$book" > "$work/cells.txt"
python3 - "$work/cells.txt" "$rows" <<'PY'
import re, sys
rows = int(sys.argv[2])
cells = {}
for line in open(sys.argv[1], encoding="utf-8"):
    parts = line.rstrip("\n").split("\t")
    if len(parts) >= 3:
        cells[parts[0]] = (parts[1], parts[2])
def value(name):
    return cells.get(name, ("", ""))[1]
numbers = []
for r in range(1, rows + 3):
    a = value("A%d" % r)
    if re.fullmatch(r"-?\d+(\.\d+)?", a):
        numbers.append((r, float(a)))
errors = []
if sorted(v for _, v in numbers) != [float(i) for i in range(1, rows + 1)]:
    errors.append("column A does not hold 1 to %d once each (%d numbers)" % (rows, len(numbers)))
if [v for _, v in numbers] != sorted((v for _, v in numbers), reverse=True):
    errors.append("column A is not descending")
for r, a in numbers:
    if value("K%d" % r) != "%g" % (2 * a) or value("J%d" % r) != "%g" % (3 * a):
        errors.append("K%d and J%d are %r and %r, not twice and three times A (%g)" % (r, r, value("K%d" % r), value("J%d" % r), a))
        break
    if value("B%d" % r) != "kind %d" % (int(a) % 97) or value("D%d" % r) != "name %d" % int(a):
        errors.append("row %d lost its texts: %r %r" % (r, value("B%d" % r), value("D%d" % r)))
        break
if errors:
    print("\n".join(errors))
    sys.exit(1)
print("the table came back whole, filled and sorted: %d rows" % len(numbers))
PY
echo "screenshots: $work/opened.png $work/deleted.png $work/undone.png $work/filled.png $work/sort-dialog.png $work/sorted.png"

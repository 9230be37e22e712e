#!/usr/bin/env bash
# Insert, sort and fill series in the real Plenar under a virtual X server, on a sheet whose
# A1:C20 hold 1 to 20, a shuffle of them and c1 to c20: rows 3 and 4 are selected and Insert >
# Rows puts two empty rows there; A1:C20 is sorted descending by column B through the sort
# dialog; A1:A10 gets the series 1, 3, 5... through the fill series dialog; Go To reaches E30,
# where a word is typed, and the Delete key empties B1. Screenshots of the sheet and of the
# dialogs; a series into the empty D1:D8 is undone again; then save, quit, and the package
# read back holds what a model of the steps gives.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo python3

new_workbook "$plenar" "$work" Table.plenar table

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Table.plenar' "$work/plenar.log" || exit 1
refocus() {
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.3
}
# Rows 3 and 4, then Insert > Rows (the second item of the menu).
xdotool key --delay 120 ctrl+Home Down Down shift+Down
sleep 0.3
xdotool key --clearmodifiers alt+i
sleep 0.8
import -window root "$work/insert-menu.png"
xdotool key --delay 150 Down Return
sleep 1
import -window root "$work/inserted.png"
# A1:C20, then Format > Sort...: column B as the key, descending.
xdotool key --delay 60 ctrl+Home shift+Right shift+Right
for _ in $(seq 1 19); do xdotool key --delay 30 shift+Down; done
sleep 0.3
xdotool key --clearmodifiers alt+o
sleep 0.6
xdotool key o
dialog=$(wait_for_window '^Sort$' "$pid" "$work/plenar.log") || exit 1
sleep 0.8
xdotool key --delay 200 Down Tab Down
sleep 0.5
import -window root "$work/sort-dialog.png"
xdotool key Return
refocus
import -window root "$work/sorted.png"
# Format > Fill > Series... over the selection from the column `$1` arrows right of A1 down
# `$2` rows more: start `$3`, increment `$4`, no end; the dialog's picture to `$5` if given.
fill_series() {
  xdotool key --delay 60 ctrl+Home
  for _ in $(seq 1 "$1"); do xdotool key --delay 30 Right; done
  for _ in $(seq 1 "$2"); do xdotool key --delay 30 shift+Down; done
  sleep 0.3
  xdotool key --clearmodifiers alt+o
  sleep 0.6
  xdotool key --delay 300 i s
  dialog=$(wait_for_window '^Fill Series$' "$pid" "$work/plenar.log") || exit 1
  sleep 0.8
  xdotool key --clearmodifiers alt+s ctrl+a
  xdotool type --delay 80 "$3"
  xdotool key --clearmodifiers alt+c ctrl+a
  xdotool type --delay 80 "$4"
  xdotool key --clearmodifiers alt+e ctrl+a Delete
  sleep 0.5
  [[ -n "${5:-}" ]] && import -window root "$5"
  xdotool key Return
  refocus
}
# A1:A10: start 1, increment 2.
fill_series 0 9 1 2 "$work/fill-dialog.png"
import -window root "$work/filled.png"
# Undo takes the series back to the sorted column, and Redo writes it again.
xdotool key --clearmodifiers ctrl+z
sleep 0.8
import -window root "$work/fill-undone.png"
xdotool key --clearmodifiers ctrl+shift+z
sleep 0.8
import -window root "$work/fill-redone.png"
# D1:D8 is empty: the series 5, 10... makes its cells, and Undo takes them all out again.
fill_series 3 7 5 5
import -window root "$work/empty-filled.png"
xdotool key --clearmodifiers ctrl+z
sleep 0.8
import -window root "$work/empty-fill-undone.png"
# Edit > Go To... E30, then type there; B1's content goes with the Delete key.
xdotool key --clearmodifiers ctrl+g
dialog=$(wait_for_window '^Go To$' "$pid" "$work/plenar.log") || exit 1
sleep 0.5
xdotool type --delay 80 'E30'
import -window root "$work/goto-dialog.png"
xdotool key Return
refocus
xdotool type --delay 80 'found'
xdotool key Return
sleep 0.3
import -window root "$work/went-e30.png"
xdotool key --delay 120 ctrl+Home Right Delete
sleep 0.5
import -window root "$work/went.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"

# What the three steps make of the table, worked out apart from Plenar: rows as [A, B, C].
expected=$(python3 - <<'PY'
rows = [[r + 1, r * 7 % 20 + 1, "c%d" % (r + 1)] for r in range(20)]
rows[2:2] = [None, None]
# Descending by B; an empty row's key counts as 0, and ties keep their order.
block = sorted(rows[:20], key=lambda row: -(row[1] if row else 0))
rows[:20] = block
for r in range(10):
    rows[r] = [2 * r + 1] + (rows[r][1:] if rows[r] else [None, None])
rows[0][1] = None
rows += [None] * (30 - len(rows))
rows[29] = [None, None, None, None, "found"]
lines = []
for r, row in enumerate(rows):
    for c, value in enumerate(row or []):
        if value is not None:
            lines.append("%s%d\t%s\t%s" % ("ABCDE"[c], r + 1, value, value))
print("\\n".join(lines), end="\\n")
PY
)
expect_cells "$book" "$work" "$expected"
echo "screenshots: $work/insert-menu.png $work/inserted.png $work/sort-dialog.png $work/sorted.png $work/fill-dialog.png $work/filled.png $work/fill-undone.png $work/fill-redone.png $work/empty-filled.png $work/empty-fill-undone.png $work/goto-dialog.png $work/went-e30.png $work/went.png"

#!/usr/bin/env bash
# Opens a CSV file of 200 rows, a number in A and the formulas =A<row>+1 and =$A$1*B<row>
# beside it, with the real Plenar under a virtual X server: the columns are read as shared
# formulas. The user types 100 into A3, types =A5*10 over B5 and takes it back with Ctrl+Z,
# types =A7*10 over B7, and saves the sheet as a workbook through the save panel. Read back
# through the engine, every cell holds its own formula with the value the edits give it.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

tools="$(dirname "$plenar")"
prepare_work "$work" files
rows=200
expected=""
for r in $(seq 1 $rows); do
  printf '%d,=A%d+1,=$A$1*B%d\n' "$r" "$r" "$r" >> "$work/files/Columns.csv"
  a=$r; b="=A$r+1"; value=$((r + 1))
  [ "$r" -eq 3 ] && { a=100; value=101; }
  [ "$r" -eq 7 ] && { b="=A7*10"; value=70; }
  expected+="A$r\t$a\t$a\nB$r\t$b\t$value\nC$r\t=\$A\$1*B$r\t$value\n"
done
use_work_environment "$work"
"$tools/plenar_set_defaults" CSVSeparator=, CSVEncoding=4

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
wait_for_display
"$plenar" "$work/files/Columns.csv" >"$work/plenar.log" 2>&1 &
pid=$!
dialog=$(wait_for_window '^Import Text$' "$pid" "$work/plenar.log") || exit 1
focus_window "$dialog"
import -window root "$work/dialog.png"
# Return on the encoding list is the dialog's default button, "Open" (in the separator field
# it shows the preview again).
xdotool key --clearmodifiers alt+e
sleep 0.3
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do
  [ -z "$(xdotool search --onlyvisible --name '^Import Text$' 2>/dev/null || true)" ] && break
  sleep 0.2
done
window=$(wait_for_window 'Columns' "$pid" "$work/plenar.log") || exit 1
focus_window "$window"
import -window root "$work/opened.png"
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 80 Down Down
xdotool type --delay 60 "100"
xdotool key --delay 80 Return
sleep 0.5
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 80 Right Down Down Down Down
xdotool type --delay 60 "=A5*10"
xdotool key --delay 80 Return
sleep 0.5
import -window root "$work/edited.png"
xdotool key --clearmodifiers ctrl+z
sleep 0.5
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 80 Right Down Down Down Down Down Down
xdotool type --delay 60 "=A7*10"
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/changed.png"
# An imported file is saved as a workbook: the save panel proposes Columns.plenar beside it.
xdotool key --clearmodifiers ctrl+s
wait_for_window '^Save Document$' "$pid" "$work/plenar.log" >/dev/null || exit 1
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/Columns.plenar"
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do [ -e "$work/Columns.plenar" ] && break; sleep 0.2; done
sleep 1
refocus
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work"
expect_cells "$work/Columns.plenar" "$work" "$expected"
echo "screenshots: $work/opened.png $work/edited.png $work/changed.png"

#!/usr/bin/env bash
# In the real Plenar under a virtual X server: opens an Excel workbook whose formula columns
# are shared formulas as Excel writes them (B =A<r>+1 in runs of rows, C =$A$1*A<r>, D a
# running total), types =A3*10 over B3 and 100 over A6 with real key events, undoes the 100
# with Ctrl+Z and types 50 over A7, screenshots the window, saves the workbook as a package
# through File > Save As and quits with Ctrl+Q. Read back through the engine, every cell holds
# its own formula with the value it must have.
# Arguments: the Plenar executable, a work folder, the source folder.
set -euo pipefail
plenar="$1"
work="$2"
source_dir="$3"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

tools="$(dirname "$plenar")"
prepare_work "$work"
cp "$source_dir/engine/formats/tests/data/xls/cases/shared-formula-columns/input.xls" "$work/Columns.xls"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
wait_for_display
open_and_focus "$plenar" "$work/Columns.xls" 'Columns' "$work/plenar.log" || exit 1
sleep 0.5
xdotool key --delay 80 Right Down Down
xdotool type --delay 60 "=A3*10"
xdotool key --delay 80 Return Left Down Down
xdotool type --delay 60 "100"
xdotool key --delay 80 Return
sleep 0.5
xdotool key --clearmodifiers ctrl+z
sleep 0.5
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 80 Down Down Down Down Down Down
xdotool type --delay 60 "50"
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/edited.png"
xdotool key --clearmodifiers ctrl+shift+s
wait_for_window '^Save Document$' "$pid" "$work/plenar.log" >/dev/null || exit 1
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/Columns.plenar"
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do
  if xdotool search --onlyvisible --name 'Columns.plenar' >/dev/null 2>&1; then break; fi
  sleep 0.2
done
sleep 1
refocus
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work"
# A7 holds 50 where 7 was, A6 its 6 again: D, the running total, grows by 43 from row 7 on.
expected=""
total=0
for r in $(seq 1 12); do
  a=$r
  [ "$r" -eq 7 ] && a=50
  total=$((total + a))
  b="=A$r+1\t$((a + 1))"
  [ "$r" -eq 3 ] && b="=A3*10\t30"
  d="=D$((r - 1))+A$r"
  [ "$r" -eq 1 ] && d="=A1"
  expected+="A$r\t$a\t$a\nB$r\t$b\nC$r\t=\$A\$1*A$r\t$a\nD$r\t$d\t$total\n"
done
expect_cells "$work/Columns.plenar" "$work" "$expected"
echo "screenshot: $work/edited.png"

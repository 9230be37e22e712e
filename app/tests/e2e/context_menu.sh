#!/usr/bin/env bash
# Types 1, 2 and 3 into A1:C1 of the real Plenar under a virtual X server, right-clicks the
# header of column B, takes a screenshot of its menu and picks its second item (Delete
# Column, under Insert Column) with the keyboard; saves, quits and reads the package back
# through the engine: C1's value has moved to B1.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Columns.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Columns.plenar' "$work/plenar.log" || exit 1
sleep 0.5
for value in 1 2 3; do
  xdotool type --delay 80 "$value"
  xdotool key --delay 80 Tab
done
xdotool key --delay 80 Return
sleep 0.5
xdotool mousemove --window "$window" $(grid_column_header_centre 1) click 3
sleep 1
import -window root "$work/column-menu.png"
xdotool key --delay 150 Down Down Return
sleep 0.8
import -window root "$work/after.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\t1\t1\nB1\t3\t3\n'
echo "screenshot: $work/column-menu.png"

#!/usr/bin/env bash
# Points at cells with the mouse while a formula is typed in the real Plenar under a virtual
# X server: types 1, 2 and 3 into A1 to A3, then "=SUM(" into C1, presses on A1, drags to A3
# and releases, takes a screenshot while pointing, presses Return, saves with Ctrl+S and
# quits; then reads the package back through the engine, where C1 reads =SUM(A1:A3) and 6.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Point.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Point.plenar' "$work/plenar.log" || exit 1
xdotool type --delay 80 "1"
xdotool key --delay 80 Return
xdotool type --delay 80 "2"
xdotool key --delay 80 Return
xdotool type --delay 80 "3"
xdotool key --delay 80 Return Up Up Up Right Right
xdotool type --delay 80 "=SUM("
sleep 0.5
mouse_to_cell 0 0
sleep 0.3
xdotool mousedown 1
sleep 0.3
mouse_to_cell 0 1
sleep 0.3
mouse_to_cell 0 2
sleep 0.6
import -window root "$work/pointing.png"
xdotool mouseup 1
sleep 0.3
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/summed.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\t1\t1\nC1\t=SUM(A1:A3)\t6\nA2\t2\t2\nA3\t3\t3\n'
echo "screenshots: $work/pointing.png $work/summed.png"

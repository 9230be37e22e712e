#!/usr/bin/env bash
# Drags a block with the mouse in the real Plenar under a virtual X server: types 7 into B2
# and =B2*2 into E1, presses on B2 until the closed hand shows, drags to C4 and releases,
# saves with Ctrl+S and quits; then reads the package back through the engine, where C4
# holds 7, B2 is empty and E1 reads =C4*2. Screenshots during and after the drag.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Drag.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Drag.plenar' "$work/plenar.log" || exit 1
xdotool key --delay 80 Right Down
xdotool type --delay 80 "7"
xdotool key --delay 80 Return Up Up Right Right Right
xdotool type --delay 80 "=B2*2"
xdotool key --delay 80 Return
sleep 0.5
mouse_to_cell 1 1
xdotool click 1
sleep 0.5
xdotool mousedown 1
# The hold turns into a block drag after about two thirds of a second.
sleep 2
mouse_to_cell 2 2
sleep 0.3
mouse_to_cell 2 3
sleep 0.5
import -window root "$work/dragging.png"
xdotool mouseup 1
sleep 0.8
import -window root "$work/dropped.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'E1\t=C4*2\t14\nC4\t7\t7\n'
echo "screenshots: $work/dragging.png $work/dropped.png"

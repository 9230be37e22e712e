#!/usr/bin/env bash
# Opens a native package in the real Plenar under a virtual X server, splits the window from
# the View menu, freezes the header rows in the bottom pane, opens that pane's sheet pop-up
# and takes a screenshot; then quits with Ctrl+Q.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Panes.plenar

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Panes.plenar' "$work/plenar.log" || exit 1
# View > Split Horizontally, then four rows down and View > Freeze Headers in the bottom pane.
xdotool key --delay 150 alt+v h
sleep 0.5
xdotool key --delay 80 Down Down Down Down
xdotool key --delay 150 alt+v f
sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$window")"
# The bottom pane's sheet pop-up sits at the window's bottom left corner.
xdotool mousemove --window "$window" "$(window_pixels 30)" $((HEIGHT - $(window_pixels 7))) click 1
sleep 0.8
import -window root "$work/panes.png"
xdotool key Escape
sleep 0.3
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

screen=1600x1000x24 run_drive "$work" "$plenar" "$work" "$book"
echo "screenshot: $work/panes.png"

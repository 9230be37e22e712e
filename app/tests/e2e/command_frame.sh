#!/usr/bin/env bash
# The command frame in the real Plenar under a virtual X server: A1 holds =$A$5*50% and A2 to
# A5 hold 20 to 50; Fill Down (Ctrl+D) of A1:A5 makes A5 read itself, the window-modal alert
# "Can't calculate formula!" comes up and Return (its Undo) takes the fill back. D1 gets
# =A1+A1*B2, whose references the formula bar colours and the sheet marks. With content in
# the last column Z, Insert Column from column B's header menu warns that it would be lost,
# and Escape cancels. Screenshots of each; then save, quit and read the package back.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Frame.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Frame.plenar' "$work/plenar.log" || exit 1
sleep 0.5
xdotool type --delay 80 '=$A$5*50%'
xdotool key --delay 80 Return
for value in 20 30 40 50; do
  xdotool type --delay 80 "$value"
  xdotool key --delay 80 Return
done
xdotool key --delay 80 Up Up Up Up Up shift+Down shift+Down shift+Down shift+Down
sleep 0.3
xdotool key --clearmodifiers ctrl+d
sleep 1.2
import -window root "$work/circular-alert.png"
xdotool key --delay 150 Return
sleep 1
import -window root "$work/undone.png"
# D1: a formula whose references are coloured.
xdotool key --delay 80 Right Right Right
xdotool type --delay 80 '=A1+A1*B2'
xdotool key --delay 80 Return Up
sleep 0.8
import -window root "$work/colours.png"
# The last column Z (Alt+Right, the sheet's edge), then Insert Column from column B's header menu.
xdotool key --clearmodifiers alt+Right
xdotool type --delay 80 'z'
xdotool key --delay 80 Return
xdotool key --clearmodifiers alt+Left
sleep 0.5
xdotool mousemove --window "$window" $(grid_column_header_centre 1) click 3
sleep 1
xdotool key --delay 150 Down Return
sleep 1.2
import -window root "$work/loss-warning.png"
xdotool key --delay 150 Escape
sleep 0.8
import -window root "$work/cancelled.png"
# Without a window manager the keyboard does not come back by itself once a dialog is gone.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\t=$A$5*50%\t25\nD1\t=A1+A1*B2\t25\nZ1\tz\tz\nA2\t20\t20\nA3\t30\t30\nA4\t40\t40\nA5\t50\t50\n'
echo "screenshots: $work/circular-alert.png $work/undone.png $work/colours.png $work/loss-warning.png"

#!/usr/bin/env bash
# The toolbar in the real Plenar under a virtual X server, with real keys and clicks: A1 to A3
# get 4, 9 and 2; the Function button's pop-up (its corner) puts MAX of A1:A3 into A4; the Chart
# button's pop-up inserts a stacked area chart of A1:A3; the Sheet button adds a sheet through
# the name dialog; View > Hide Toolbar hides it and Show Toolbar brings it back. Screenshots of
# each step; Ctrl+S saves, and the package is read back through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Toolbar.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Toolbar.plenar' "$work/plenar.log" || exit 1
sleep 0.5
for value in 4 9 2; do
  xdotool type --delay 80 "$value"
  xdotool key --delay 80 Return
done
# The Function button's corner opens the favourites at once: SUM, MIN, MAX, MEDIAN, AVERAGE.
xdotool mousemove --window "$window" $(window_at 197 66) click 1
sleep 0.8
import -window root "$work/1-functions.png"
xdotool key --delay 150 Down Down Down Return
sleep 0.6
# The first argument is selected: the range typed takes its place.
xdotool type --delay 80 'A1:A3'
sleep 0.3
import -window root "$work/2-max-typed.png"
xdotool key --delay 80 Return
sleep 0.3
# A1:A3, then a press on Chart: the six kinds; the fourth is the stacked area chart.
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 80 shift+Down shift+Down
xdotool mousemove --window "$window" $(window_at 226 38) click 1
sleep 0.8
import -window root "$work/3-chart-kinds.png"
xdotool key --delay 150 Down Down Down Down Return
sleep 1
import -window root "$work/4-chart.png"
# Sheet: the name dialog proposes "Sheet2".
xdotool mousemove --window "$window" $(window_at 107 38) click 1
wait_for_window '^Name$' "$pid" "$work/plenar.log" >/dev/null || exit 1
sleep 0.5
xdotool key Return
sleep 0.8
refocus
# View > Hide Toolbar, then View > Show Toolbar.
xdotool key --clearmodifiers alt+v
sleep 0.5
xdotool key t
sleep 0.6
import -window root "$work/5-hidden.png"
xdotool key --clearmodifiers alt+v
sleep 0.5
import -window root "$work/6-view-menu.png"
xdotool key t
sleep 0.6
import -window root "$work/7-shown.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\t4\t4\nA2\t9\t9\nA3\t2\t2\nA4\t=MAX(A1:A3)\t9\n'
"$tools/plenar_read_workbook" "$book" charts > "$work/charts.txt"
"$tools/plenar_read_workbook" "$book" properties | grep '^sheets' >> "$work/charts.txt"
echo "charts and sheets:"; cat "$work/charts.txt"
printf '%b' 'chart kind 5\trange Sheet1!A1:A3\nsheets\tSheet1,Sheet2\n' > "$work/expected-charts.txt"
diff "$work/expected-charts.txt" "$work/charts.txt"
echo "screenshots: $work/*.png"

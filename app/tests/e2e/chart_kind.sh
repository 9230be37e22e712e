#!/usr/bin/env bash
# A chart's kind changed on the inspector's Charts pane in the real Plenar under a virtual X
# server: A1:C4 selected, Insert > Chart, then the Charts pane's kind pop-up set to Pie with
# the mouse and the keyboard; saved, opened again (screenshot) and read back through the
# engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Chart.plenar table

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Chart.plenar' "$work/plenar.log" || exit 1
mouse_to_cell 0 0
xdotool click 1
mouse_to_cell 2 3
xdotool keydown shift click 1 keyup shift
sleep 0.3
# Insert > Chart: the new chart is the selection.
xdotool key --clearmodifiers alt+i
sleep 0.5
xdotool key h
sleep 0.8
# The inspector on its eighth pane, Charts.
inspector=$(open_inspector_pane 7 "$work/plenar.log") || exit 1
import -window root "$work/1-charts-pane.png"
# The kind pop-up: open it, go to its first item, Pie, and take it.
xdotool mousemove --window "$inspector" $(window_at 170 48) click 1
sleep 0.5
xdotool key --clearmodifiers Home Return
sleep 0.8
import -window root "$work/2-pie.png"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
save_and_quit "$pid" "$work/plenar.log" || exit 1
open_and_focus "$plenar" "$book" 'Chart.plenar' "$work/plenar-again.log" || exit 1
sleep 1
import -window root "$work/3-reopened.png"
quit_with_ctrl_q "$pid" "$work/plenar-again.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" charts > "$work/charts.txt"
echo "read back:"; cat "$work/charts.txt"
printf 'chart kind 1\trange Sheet1!A1:C4\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/charts.txt"
echo "screenshots: $work/*.png"

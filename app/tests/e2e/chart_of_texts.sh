#!/usr/bin/env bash
# Insert > Chart over cells that hold only a text, in the real Plenar under a virtual X
# server: "Sales" typed into A1, A1 chosen and Insert > Chart: an alert says why no chart can
# be made (screenshot) and Return closes it; then "4" typed into A2, A1:A2 selected and
# Insert > Chart again makes a chart (screenshot). Saved, quit with Ctrl+Q and read back: the
# workbook holds that one chart and no empty one.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Texts.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Texts.plenar' "$work/plenar.log" || exit 1
mouse_to_cell 0 0
xdotool click 1
sleep 0.3
xdotool type --delay 60 "Sales"
xdotool key --clearmodifiers Return
sleep 0.5
mouse_to_cell 0 0
xdotool click 1
sleep 0.3
xdotool key --clearmodifiers alt+i
sleep 0.5
xdotool key h
sleep 1.2
import -window root "$work/1-no-numbers.png"
xdotool key --clearmodifiers Return
sleep 0.8
refocus
mouse_to_cell 0 1
xdotool click 1
sleep 0.3
xdotool type --delay 60 "4"
xdotool key --clearmodifiers Return
sleep 0.5
mouse_to_cell 0 0
xdotool click 1
mouse_to_cell 0 1
xdotool keydown shift click 1 keyup shift
sleep 0.3
xdotool key --clearmodifiers alt+i
sleep 0.5
xdotool key h
sleep 1.2
import -window root "$work/2-chart.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" charts > "$work/charts.txt"
echo "read back:"; cat "$work/charts.txt"
printf 'chart kind 8\trange Sheet1!A1:A2\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/charts.txt"
expect_cells "$book" "$work" 'A1\tSales\tSales\nA2\t4\t4\n'
echo "screenshots: $work/*.png"

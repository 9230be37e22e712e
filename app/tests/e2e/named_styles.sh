#!/usr/bin/env bash
# Opens an empty native package in the real Plenar under a virtual X server, makes B2 bold
# with a border all round, names its style "Total" through Format > New Style..., shows the
# styles drawer with Ctrl+T and applies "Total" to B4:B6 by clicking its row; saves with
# Ctrl+S and quits. Then opens the package again, where the drawer lists "Total", and reads
# the library and the cells holding each entry back through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Styles.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Styles.plenar' "$work/plenar.log" || exit 1
click_cell() {
  mouse_to_cell "$1" "$2"
  xdotool click 1
  sleep 0.3
}
# The centre of a row of the styles drawer, which sits at the window's right edge: its
# header strip (17 high) starts under the drawer's title, just above the separator over the
# grid's column headers, and the table's rows under it are 30 high (pixels of 96 dpi).
click_drawer_row() {
  local width
  width=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, size, "x"); print size[1] }')
  xdotool mousemove --window "$window" $((width - $(window_pixels 60))) \
    $((GRID_CHROME + $(window_pixels $((-3 + 17 + 30 * $1 + 15)))))
  sleep 0.3
  xdotool click 1
  sleep 0.5
}
click_cell 1 1
xdotool type --delay 40 "120"
xdotool key --clearmodifiers Return
sleep 0.3
click_cell 1 1
xdotool key --clearmodifiers ctrl+b
sleep 0.3
# Format > Border > All.
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key b
sleep 0.4
xdotool key a
sleep 0.6
# Format > New Style..., the name, Return.
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key w
sleep 1.0
xdotool type --delay 60 "Total"
sleep 0.3
import -window root "$work/new-style.png"
xdotool key --clearmodifiers Return
sleep 0.8
click_cell 1 3
xdotool key --clearmodifiers ctrl+t
sleep 1.0
for row in 3 4 5; do
  click_cell 1 "$row"
  xdotool type --delay 40 "$row"
  xdotool key --clearmodifiers Return
  sleep 0.3
done
click_cell 1 3
mouse_to_cell 1 5
xdotool keydown shift click 1 keyup shift
sleep 0.3
import -window root "$work/drawer.png"
click_drawer_row 1
click_cell 4 8
sleep 0.5
import -window root "$work/applied.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
open_and_focus "$plenar" "$book" 'Styles.plenar' "$work/plenar-again.log" || exit 1
click_cell 1 4
sleep 0.8
import -window root "$work/reopened.png"
quit_with_ctrl_q "$pid" "$work/plenar-again.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" library > "$work/library.txt"
echo "library:"; cat "$work/library.txt"
printf 'Default\t\tplain\nTotal\tB2,B4,B5,B6\tbold\n' | diff - "$work/library.txt"
echo "screenshots: $work/new-style.png $work/drawer.png $work/applied.png $work/reopened.png"

#!/usr/bin/env bash
# With a chart selected (no current cell) in the real Plenar under a virtual X server: View >
# Show Page Layout, View > Freeze Headers (not offered, so nothing freezes), Edit > Delete >
# Sheet; the program stays responsive throughout. Then, on the sheet left, rows 1-2 are frozen
# and the bottom pane is scrolled up as far as it goes: the frozen rows show once. Saves with
# Ctrl+S, quits with Ctrl+Q and reads the workbook back.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Frozen.plenar

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Frozen.plenar' "$work/plenar.log" || exit 1
# A step refused with an alert leaves it over the document: the keys after it would go to the
# alert, and once it is gone the window (without a window manager) no longer takes menu keys.
no_alert_after() {
  if xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vqxF "$window"; then
    echo "an alert came after $1:"
    xdotool search --onlyvisible --pid "$pid" | grep -vxF "$window" | xargs -r -n 1 xdotool getwindowname
    import -window root "$work/alert.png"
    kill "$pid"; return 1
  fi
}
# Insert > Chart over B2, a number (a text cell alone is refused): the chart comes in selected.
xdotool key --clearmodifiers Right Down
xdotool key --delay 200 alt+i h
sleep 1
no_alert_after "Insert > Chart" || exit 1
# View > Show Page Layout, then View > Freeze Headers, which is disabled: Escape closes.
xdotool key --delay 200 alt+v l
sleep 1
xdotool key --delay 200 alt+v f Escape Escape
sleep 0.8
import -window root "$work/layout-chart.png"
# Edit > Delete > Sheet: above Graphic, the last item.
xdotool key --delay 200 alt+e d Up Up Return
sleep 1
no_alert_after "Edit > Delete > Sheet" || exit 1
# The sheet left shows in its own normal view: A3 current, and rows 1-2 frozen.
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 100 Down Down
xdotool key --delay 200 alt+v f
sleep 0.8
# As far up as the bottom pane goes.
xdotool key --delay 100 Up Up Up Page_Up Page_Up
sleep 0.6
import -window root "$work/frozen.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

screen=1600x1000x24 run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" properties > "$work/properties.txt"
echo "properties:"; cat "$work/properties.txt"
grep -q -P '^sheets\tNotes$' "$work/properties.txt"
echo "screenshots: $work/layout-chart.png $work/frozen.png"

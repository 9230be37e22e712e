#!/usr/bin/env bash
# Locks the sheet of a workbook in the real Plenar under a virtual X server (Format > Sheet >
# Locked, by keys), then clicks the "Locked" box of the inspector's Column/Row/Cell pane and
# types a column width there: neither may change the locked sheet. Unlocks the sheet and
# clicks the box again, which now unlocks A1. Screenshots the pane on the locked sheet, saves
# with Ctrl+S, quits with Ctrl+Q and reads A1's lock and the column widths back.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Locked.plenar

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Locked.plenar' "$work/plenar.log" || exit 1
# Format > Sheet > Locked: the last item of the Sheet submenu.
toggle_sheet_lock() {
  refocus
  xdotool key --delay 200 alt+o s Up Return
  sleep 0.6
}
toggle_sheet_lock
inspector=$(open_inspector_pane 6 "$work/plenar.log") || exit 1
# The pane's "Locked" box, then its column width field.
xdotool mousemove --window "$inspector" $(window_at 29 200) click 1
sleep 0.4
xdotool mousemove --window "$inspector" $(window_at 180 77) click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "9"
xdotool key --clearmodifiers Return
sleep 0.6
import -window root "$work/locked-pane.png"
toggle_sheet_lock
xdotool mousemove --window "$inspector" $(window_at 29 200) click 1
sleep 0.6
import -window root "$work/unlocked-pane.png"
refocus
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

screen=1600x1000x24 run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" widths > "$work/widths.txt"
"$tools/plenar_read_workbook" "$book" styles | grep '^A1	' > "$work/a1.txt"
echo "widths:"; cat "$work/widths.txt"
echo "A1:"; cat "$work/a1.txt"
printf 'A\t75\nB\t75\nC\t75\nD\t75\n' | diff - "$work/widths.txt"
grep -q 'locked 0' "$work/a1.txt"
echo "screenshots: $work/locked-pane.png $work/unlocked-pane.png"

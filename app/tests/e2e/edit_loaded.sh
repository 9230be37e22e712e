#!/usr/bin/env bash
# Opens a saved native package with numbers, texts and a sum in the real Plenar under a
# virtual X server, types 500 over the number in B3 and "Maps" over the text in A5 with real
# key events, takes a screenshot, saves with Ctrl+S and quits with Ctrl+Q; then reads the
# package back through the engine: the sum follows the new number.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Loaded.plenar

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Loaded.plenar' "$work/plenar.log" || exit 1
xdotool key --delay 80 Right Down Down
xdotool type --delay 80 "500"
xdotool key --delay 80 Return Left Down
xdotool type --delay 80 "Maps"
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/edited.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\tItem\tItem\nB1\tAmount\tAmount\nA2\tRent\tRent\nB2\t1200\t1200\nA3\tFood\tFood\nB3\t500\t500\nA4\tTravel\tTravel\nB4\t300\t300\nA5\tMaps\tMaps\nB5\t75.25\t75.25\nA7\tTotal\tTotal\nB7\t=SUM(B2:B5)\t2075.25\n'
echo "screenshot: $work/edited.png"

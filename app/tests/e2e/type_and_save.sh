#!/usr/bin/env bash
# Opens a saved native package in the real Plenar under a virtual X server, types 2 into A1,
# 3 into A2 and =A1*A2 into A3 with real key events, takes a screenshot, saves with Ctrl+S
# and quits with Ctrl+Q; then reads the package back through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Typed.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Typed.plenar' "$work/plenar.log" || exit 1
xdotool type --delay 80 "2"
xdotool key --delay 80 Return
xdotool type --delay 80 "3"
xdotool key --delay 80 Return
xdotool type --delay 80 "=A1*A2"
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/typed.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\t2\t2\nA2\t3\t3\nA3\t=A1*A2\t6\n'
echo "screenshot: $work/typed.png"

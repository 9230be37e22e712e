#!/usr/bin/env bash
# Opens a saved native package in the real Plenar under a virtual X server, types 2 into A1,
# 3 into A2 and =A1*A2 into A3 with real key events, takes a screenshot, saves with Ctrl+S
# and quits with Ctrl+Q; then reads the package back through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools xvfb-run xdotool import xdpyinfo

tools="$(dirname "$plenar")"
prepare_work "$work"
book="$work/Typed.plenar"
"$tools/plenar_make_workbook" "$book" empty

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
xdotool key --clearmodifiers ctrl+s
sleep 1.5
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

use_work_environment "$work"
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/drive.sh" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" > "$work/cells.txt"
echo "cells:"; cat "$work/cells.txt"
printf 'A1\t2\t2\nA2\t3\t3\nA3\t=A1*A2\t6\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/cells.txt"
echo "screenshot: $work/typed.png"

#!/usr/bin/env bash
# Types 42 into A1 of an empty workbook in the real Plenar under a virtual X server, opens the
# inspector's Text pane and clicks into its Top inset field; from there Ctrl+S saves and Ctrl+Q
# quits, as they would from the document window. Then reads A1 back through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Keys.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Keys.plenar' "$work/plenar.log" || exit 1
mouse_to_cell 0 0
xdotool click 1
xdotool type --delay 60 "42"
xdotool key --clearmodifiers Return
sleep 0.3
inspector=$(open_inspector_pane 2 "$work/plenar.log") || exit 1
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
xdotool mousemove --window "$inspector" $(window_at 185 173) click 1
sleep 0.5
import -window root "$work/in-panel.png"
xdotool key --clearmodifiers ctrl+s
sleep 1.5
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || exit 0
  sleep 0.2
done
import -window root "$work/still-running.png"
echo "Ctrl+Q from the panel's field did not quit"; cat "$work/plenar.log"
kill "$pid"
exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\t42\t42\n'
echo "screenshot: $work/in-panel.png"

#!/usr/bin/env bash
# Types three texts into a workbook in the real Plenar under a virtual X server, opens the
# find panel with Ctrl+F, replaces every "apple" by "plum" with Replace All (Alt+A), takes a
# screenshot, saves with Ctrl+S and quits; then reads the package back.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Fruit.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Fruit.plenar' "$work/plenar.log" || exit 1
for text in "apple" "apple tart" "pear"; do
  xdotool type --delay 120 "$text"
  xdotool key --delay 120 Return
done
xdotool key --delay 120 ctrl+Home
xdotool key --clearmodifiers ctrl+f
panel=$(wait_for_window '^Find$' "$pid" "$work/plenar.log") || exit 1
xdotool windowfocus --sync "$panel" 2>/dev/null || xdotool windowfocus "$panel"
sleep 0.5
xdotool type --delay 120 "apple"
xdotool key --delay 120 Tab
xdotool type --delay 120 "plum"
xdotool key --clearmodifiers alt+a
sleep 0.8
import -window root "$work/replaced.png"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\tplum\tplum\nA2\tplum tart\tplum tart\nA3\tpear\tpear\n'
echo "screenshot: $work/replaced.png"

#!/usr/bin/env bash
# The function browser with translated function names in the real Plenar under a virtual X
# server, with real keys and clicks: in a German session with "LocalizeFunctions" on, a click
# on the toolbar's Function button opens the browser, "wahr" typed into its search field
# leaves WAHR, a click on it and on OK insert it into A1, Return commits, Ctrl+S saves. The engine
# reads A1 back as the formula TRUE(), whose value is true.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Browser.plenar empty
use_work_environment "$work"
"$tools/plenar_set_defaults" LocalizeFunctions=true

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
export LANGUAGE=de
wait_for_display
open_and_focus "$plenar" "$book" 'Browser.plenar' "$work/plenar.log" || exit 1
sleep 0.5
# The Function button itself, not its corner: the browser.
xdotool mousemove --window "$window" $(window_at 170 38) click 1
browser=$(wait_for_window '^Function Browser$' "$pid" "$work/plenar.log") || exit 1
focus_window "$browser"
sleep 0.5
import -window root "$work/1-browser.png"
xdotool type --delay 80 'wahr'
sleep 0.5
# The one name found, then OK.
xdotool mousemove --window "$browser" $(window_at 110 46) click 1
sleep 0.5
import -window root "$work/2-wahr.png"
xdotool mousemove --window "$browser" $(window_at 482 336) click 1
sleep 0.8
refocus
import -window root "$work/3-typed.png"
xdotool key --delay 80 Return
sleep 0.5
import -window root "$work/4-committed.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
# The file keeps the internal name; the value 1 is TRUE.
expect_cells "$book" "$work" 'A1\t=TRUE()\t1\n'
echo "screenshots: $work/*.png"

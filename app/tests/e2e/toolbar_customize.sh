#!/usr/bin/env bash
# The toolbar's Customize button in the real Plenar under a virtual X server, with real keys
# and clicks: the toolbar's context menu opens the customisation dialog, "cus" typed into its
# list of items picks Customize, Alt+A adds it at the end and Return keeps the order; a click
# on the new button opens the dialog again, which Escape closes. The kept order is read back
# from the settings; a second run is screenshotted with the button in place.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Customize.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Customize.plenar' "$work/plenar.log" || exit 1
sleep 0.5
import -window root "$work/1-default.png"
# The flexible space between Chart and Inspector: the modes, then Customize Toolbar...
xdotool mousemove --window "$window" $(window_at 350 38) click 3
sleep 0.8
xdotool key --delay 150 Up Return
dialog=$(wait_for_window '^Customize Toolbar$' "$pid" "$work/plenar.log") || exit 1
focus_window "$dialog"
sleep 0.5
xdotool type --delay 60 'cus'
sleep 0.3
xdotool key --clearmodifiers alt+a
sleep 0.5
import -window root "$work/2-dialog.png"
xdotool key --clearmodifiers Return
sleep 1
refocus
import -window root "$work/3-placed.png"
# The new button at the right end opens the dialog again.
xdotool mousemove --window "$window" $(window_at 676 45) click 1
again=$(wait_for_window '^Customize Toolbar$' "$pid" "$work/plenar.log") || exit 1
focus_window "$again"
sleep 0.5
import -window root "$work/4-opened-again.png"
xdotool key --clearmodifiers Escape
sleep 0.5
refocus
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1

open_and_focus "$plenar" "$book" 'Customize.plenar' "$work/plenar2.log" || exit 1
sleep 0.5
import -window root "$work/5-relaunched.png"
quit_with_ctrl_q "$pid" "$work/plenar2.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
echo "screenshots: $work/*.png"
# The settings hold their texts in UTF-16: without the zero bytes, the kept order names the
# button right after the search field.
tr -d '\000\n' < "$work/config/Plenar/Plenar.defaults" | grep -aq 'Search Document Item Identifier.\{0,4\}Customize'
echo "the kept order ends with Customize"

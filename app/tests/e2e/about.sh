#!/usr/bin/env bash
# The real Plenar under a virtual X server: Help > About Plenar, chosen with real key events,
# opens the About window (version and notice) over the document window; its
# Acknowledgements button opens the list of the libraries the program is built on. Both are
# photographed; the program then quits cleanly.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" About.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'About.plenar' "$work/plenar.log" || exit 1
xdotool key --clearmodifiers alt+h
sleep 0.6
xdotool key --clearmodifiers a
about=$(wait_for_window '^About Plenar$' "$pid" "$work/plenar.log") || { import -window root "$work/failed.png"; exit 1; }
focus_window "$about"
import -window root "$work/about.png"
xdotool key --clearmodifiers space
thanks=$(wait_for_window '^Acknowledgements$' "$pid" "$work/plenar.log") || { import -window root "$work/failed.png"; exit 1; }
sleep 1
import -window root "$work/acknowledgements.png"
focus_window "$window"
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
echo "screenshots: $work/about.png $work/acknowledgements.png"

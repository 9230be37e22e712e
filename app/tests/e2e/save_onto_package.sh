#!/usr/bin/env bash
# File > Save As onto an existing workbook package in the real Plenar under a virtual X
# server: the package's name typed into the save panel, whose button then says Save, not Open
# (screenshot); Return asks whether to replace it (screenshot) and Alt+R replaces it. Quit
# with Ctrl+Q and read back: the package holds this workbook, and nothing was saved inside it.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Mine.plenar empty
"$tools/plenar_make_workbook" "$work/Target.plenar" empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Mine.plenar' "$work/plenar.log" || exit 1
mouse_to_cell 1 1
xdotool click 1
sleep 0.3
xdotool type --delay 60 "kept"
xdotool key --clearmodifiers Return
sleep 0.5
xdotool key --clearmodifiers ctrl+shift+s
wait_for_window '^Save Document$' "$pid" "$work/plenar.log" >/dev/null || exit 1
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/Target.plenar"
sleep 1
import -window root "$work/1-save-button.png"
xdotool key --clearmodifiers Return
sleep 1.2
import -window root "$work/2-replace-question.png"
xdotool key --clearmodifiers alt+r
for _ in $(seq 1 100); do
  if xdotool search --onlyvisible --name 'Target.plenar' >/dev/null 2>&1; then break; fi
  sleep 0.2
done
sleep 1
refocus
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

screen=1600x1000x24 run_drive "$work" "$plenar" "$work" "$book"
if [ -e "$work/Target.plenar/Target.plenar" ]; then echo "saved inside the old package"; exit 1; fi
expect_cells "$work/Target.plenar" "$work" 'B2\tkept\tkept\n'
echo "screenshots: $work/*.png"

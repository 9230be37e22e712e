#!/usr/bin/env bash
# In the real Plenar under a virtual X server: Go To A1:B1 of a workbook whose A1 and B1 hold
# "Item" and "Amount", Format > Merge Cells, and the question that follows answered with
# Return (Keep All Text); then File > Save As onto another workbook's package, typed into the
# save panel, and its question answered with Alt+R (Replace). Screenshots both questions,
# quits with Ctrl+Q, and reads the replaced package back: it holds this workbook, merged cell
# and all (the merged block answers for A1 and B1), and nothing was saved inside it.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Merge.plenar
"$tools/plenar_make_workbook" "$work/Target.plenar" empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Merge.plenar' "$work/plenar.log" || exit 1
xdotool key --clearmodifiers ctrl+g
wait_for_window '^Go To$' "$pid" "$work/plenar.log" >/dev/null || exit 1
sleep 0.5
xdotool type --delay 60 "A1:B1"
xdotool key --clearmodifiers Return
sleep 0.8
refocus
xdotool key --delay 200 alt+o m
sleep 1.2
import -window root "$work/merge-question.png"
xdotool key --clearmodifiers Return
sleep 0.8
refocus
xdotool key --clearmodifiers ctrl+shift+s
wait_for_window '^Save Document$' "$pid" "$work/plenar.log" >/dev/null || exit 1
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/Target.plenar"
xdotool key --clearmodifiers Return
sleep 1.2
import -window root "$work/replace-question.png"
xdotool key --clearmodifiers alt+r
for _ in $(seq 1 100); do
  if xdotool search --onlyvisible --name 'Target.plenar' >/dev/null 2>&1; then break; fi
  sleep 0.2
done
sleep 1
import -window root "$work/saved.png"
refocus
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

screen=1600x1000x24 run_drive "$work" "$plenar" "$work" "$book"
if [ -e "$work/Target.plenar/Target.plenar" ]; then echo "saved inside the old package"; exit 1; fi
expect_cells "$work/Target.plenar" "$work" 'A1\tItem Amount\tItem Amount\nB1\tItem Amount\tItem Amount\nA2\tRent\tRent\nB2\t1200\t1200\nA3\tFood\tFood\nB3\t450.5\t450.5\nA4\tTravel\tTravel\nB4\t300\t300\nA5\tBooks\tBooks\nB5\t75.25\t75.25\nA7\tTotal\tTotal\nB7\t=SUM(B2:B5)\t2025.75\n'
echo "screenshots: $work/merge-question.png $work/replace-question.png $work/saved.png"

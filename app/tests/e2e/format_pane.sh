#!/usr/bin/env bash
# Opens an empty workbook in the real Plenar under a virtual X server and types four numbers
# into B2:B5 and a day number into C2; opens the inspector from the View menu and its Format
# pane; with B2:B5 selected chooses Currency and 2 decimals there, with C2 selected chooses
# Custom Date and builds a pattern in the date format assistant from the day of the week,
# typed text, the day of the month and the month; takes screenshots of the pane and of the assistant,
# saves with Ctrl+S and quits with Ctrl+Q; starts it again and takes a screenshot; then the
# texts the sheet shows, read back through the engine, must be the ones formatted.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Formats.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Formats.plenar' "$work/plenar.log" || exit 1
mouse_to_cell 1 1
xdotool click 1
sleep 0.3
for value in 1234.5 42 0 7; do
  xdotool type --delay 40 "$value"
  xdotool key --clearmodifiers Return
  sleep 0.2
done
mouse_to_cell 2 1
xdotool click 1
sleep 0.2
xdotool type --delay 40 "46392"
xdotool key --clearmodifiers Return
sleep 0.3
# B2:B5: a click on B2, a Shift-click on B5.
mouse_to_cell 1 1
xdotool click 1
sleep 0.2
mouse_to_cell 1 4
xdotool keydown shift click 1 keyup shift
sleep 0.3
# View > Show Inspector, then its fourth pane button, Format.
inspector=$(open_inspector_pane 3 "$work/plenar.log") || exit 1
import -window root "$work/pane-opened.png"
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
# The kind pop-up opens on a click: Currency is its third item.
xdotool mousemove --window "$inspector" $(window_at 160 48) click 1
sleep 0.6
import -window root "$work/kinds.png"
xdotool key --delay 120 Home Down Down Return
sleep 0.6
# The decimals field of the currency page: 3, then 2.
for decimals in 3 2; do
  xdotool mousemove --window "$inspector" $(window_at 150 111) click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 60 "$decimals"
  xdotool key --clearmodifiers Return
  sleep 0.6
done
import -window root "$work/currency.png"
# C2, then Custom Date (seventh item) and the assistant.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
mouse_to_cell 2 1
xdotool click 1
sleep 0.5
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
xdotool mousemove --window "$inspector" $(window_at 160 48) click 1
sleep 0.6
xdotool key --delay 120 Home Down Down Down Down Down Down Return
sleep 0.6
import -window root "$work/custom.png"
xdotool mousemove --window "$inspector" $(window_at 162 138) click 1
assistant=$(wait_for_window '^Custom Date Format$' "$pid" "$work/plenar.log") || exit 1
focus_window "$assistant"
# The short weekday (first item), ", ", the day of the month (first item), " ", the short
# month (fourth item): each pop-up opens on a click and takes its item with Return.
xdotool mousemove --window "$assistant" $(window_at 141 74) click 1
sleep 0.5
xdotool key Return
sleep 0.4
xdotool type --delay 60 ", "
xdotool mousemove --window "$assistant" $(window_at 141 130) click 1
sleep 0.5
xdotool key Return
sleep 0.4
xdotool type --delay 60 " "
xdotool mousemove --window "$assistant" $(window_at 141 102) click 1
sleep 0.5
xdotool key --delay 120 Down Down Down Return
sleep 0.5
import -window root "$work/assistant.png"
# Return in the pattern field is OK.
xdotool key --clearmodifiers Return
sleep 0.8
import -window root "$work/custom-applied.png"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
save_and_quit "$pid" "$work/plenar.log" || exit 1
# Opened again, the sheet shows the same texts.
open_and_focus "$plenar" "$book" 'Formats.plenar' "$work/plenar-again.log" || exit 1
sleep 1
import -window root "$work/reopened.png"
quit_with_ctrl_q "$pid" "$work/plenar-again.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_texts" "$book" shown > "$work/shown.txt"
echo "shown:"; cat "$work/shown.txt"
# 46392 days after 1 January 1904 is Monday, 6 January 2031; the currency symbol stands
# before a no-break space.
printf 'B2\t$\xc2\xa01,234.50\nC2\tMon, 6 Jan\nB3\t$\xc2\xa042.00\nB4\t$\xc2\xa00.00\nB5\t$\xc2\xa07.00\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/shown.txt"
echo "screenshots: $work/currency.png $work/assistant.png $work/custom-applied.png $work/reopened.png"

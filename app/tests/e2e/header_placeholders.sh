#!/usr/bin/env bash
# Opens an empty workbook in the real Plenar under a virtual X server, shows the page layout
# from the View menu, clicks into the first page's header and types "Page ", a page number
# from Insert > Page Number, " of ", a page count from Insert > Page Count, " on " and a long
# date from Insert > Date and Time..., renewed on opening; takes screenshots of the header
# being edited and of the dialog, clicks a cell to end the edit, saves with Ctrl+S and quits
# with Ctrl+Q; then the header read back through the engine must hold the three placeholders.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Header.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Header.plenar' "$work/plenar.log" || exit 1
# View > Show Page Layout.
xdotool key --clearmodifiers alt+v
sleep 0.5
xdotool key Return
sleep 1
import -window root "$work/layout.png"
# The first page's header area, above its first row: 77 points down the desk, where the
# paper's top margin ends.
xdotool mousemove --window "$window" $(grid_at 260 77) click 1
sleep 0.5
xdotool type --delay 60 "Page "
xdotool key --clearmodifiers alt+i
sleep 0.4
xdotool key n
sleep 0.3
xdotool type --delay 60 " of "
xdotool key --clearmodifiers alt+i
sleep 0.4
xdotool key o
sleep 0.3
xdotool type --delay 60 " on "
xdotool key --clearmodifiers alt+i
sleep 0.4
# Sheet is the first item that applies; Function and Date and Time... follow.
xdotool key --delay 150 Down Down Return
dialog=$(wait_for_window '^Date and Time$' "$pid" "$work/plenar.log") || exit 1
focus_window "$dialog"
# The third style (the long date), then the update pop-up's second item, then Insert.
xdotool key --delay 150 Down Down Tab Down
sleep 0.4
import -window root "$work/dialog.png"
xdotool key --clearmodifiers Return
sleep 0.6
import -window root "$work/header.png"
# A click on a cell ends the edit.
xdotool mousemove --window "$window" $(grid_at 260 200) click 1
sleep 0.5
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_texts" "$book" header > "$work/header.txt"
echo "header:"; cat "$work/header.txt"
printf 'Page <page-number> of <page-count> on <date-time 3 0 update 1>\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/header.txt"
echo "screenshots: $work/layout.png $work/dialog.png $work/header.png"

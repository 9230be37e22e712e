#!/usr/bin/env bash
# Opens an empty workbook in the real Plenar under a virtual X server, selects B2, opens the
# inspector from the View menu, makes B2 centred with 0.5 cm insets on its Text pane and
# gives it a comment on its Column/Row/Cell pane, all with real key and mouse events; takes
# screenshots of the inspector beside the document window, saves with Ctrl+S and quits with
# Ctrl+Q; starts it again to see the panel come back on its pane; then reads B2's layout
# back from the package through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Inspect.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Inspect.plenar' "$work/plenar.log" || exit 1
mouse_to_cell 1 1
xdotool click 1
sleep 0.3
# View > Show Inspector by its key letters, then its third pane button, Text.
inspector=$(open_inspector_pane 2 "$work/plenar.log") || exit 1
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
# The centre segment, then the four insets from the top one on, one Tab each.
xdotool mousemove --window "$inspector" $(window_at 57 77) click 1
sleep 0.3
xdotool mousemove --window "$inspector" $(window_at 185 173) click 1
for _ in 1 2 3 4; do
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 60 "0.5"
  xdotool key --clearmodifiers Tab
  sleep 0.3
done
sleep 0.5
import -window root "$work/text-pane.png"
# The Column/Row/Cell pane, seventh: a comment, left with Tab.
xdotool mousemove --window "$inspector" $(window_at 221 14) click 1
sleep 0.6
xdotool mousemove --window "$inspector" $(window_at 135 305) click 1
xdotool type --delay 60 "Checked by hand"
xdotool key --clearmodifiers Tab
sleep 0.5
import -window root "$work/cell-pane.png"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
placed=$(xdotool getwindowgeometry "$inspector" | grep Position)
save_and_quit "$pid" "$work/plenar.log" || exit 1
# The next launch brings the panel back, shown, on its pane and at its place.
open_and_focus "$plenar" "$book" 'Inspect.plenar' "$work/plenar-again.log" || exit 1
again=$(wait_for_window '^Column/Row/Cell$' "$pid" "$work/plenar-again.log") || exit 1
sleep 0.5
if [ "$(xdotool getwindowgeometry "$again" | grep Position)" != "$placed" ]; then
  echo "the panel came back elsewhere: $(xdotool getwindowgeometry "$again")"; exit 1
fi
import -window root "$work/relaunched.png"
quit_with_ctrl_q "$pid" "$work/plenar-again.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" styles > "$work/styles.txt"
echo "styles:"; cat "$work/styles.txt"
printf 'B2\thorizontal 2\tvertical 2\tinsets 14.17 14.17 14.17 14.17\tlocked 1\tcomment Checked by hand\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/styles.txt"
echo "screenshots: $work/text-pane.png $work/cell-pane.png"

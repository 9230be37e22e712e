#!/usr/bin/env bash
# Opens an empty workbook in the real Plenar under a virtual X server, selects B2:C3, opens
# the inspector from the View menu and its Graphic pane; there chooses the double line,
# picks red for the border colour in the colour panel and draws all borders. Then inserts a
# PNG through Insert > Image..., switches its shadow on and types 50 into the pane's opacity
# field; saves with Ctrl+S and quits with Ctrl+Q. The package read back through the engine
# must hold the red double lines on every side of the four cells and the picture at half
# opacity with the default shadow.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo convert

new_workbook "$plenar" "$work" Looks.plenar empty
convert -size 120x80 gradient:orange-purple "$work/picture.png"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Looks.plenar' "$work/plenar.log" || exit 1
# B2:C3: a click on B2, a Shift-click on C3.
mouse_to_cell 1 1
xdotool click 1
sleep 0.2
mouse_to_cell 2 2
xdotool keydown shift click 1 keyup shift
sleep 0.3
# View > Show Inspector, then its fifth pane button, Graphic: the border page for cells.
inspector=$(open_inspector_pane 4 "$work/plenar.log") || exit 1
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
# The line pop-up: the sixth item is the double line.
xdotool mousemove --window "$inspector" $(window_at 150 145) click 1
sleep 0.6
import -window root "$work/lines.png"
xdotool key --delay 120 Home Down Down Down Down Down Return
sleep 0.4
# The border colour well opens the colour panel; red typed into its HTML field.
xdotool mousemove --window "$inspector" $(window_at 226 145) click 1
colors=$(wait_for_window '^Colors$' "$pid" "$work/plenar.log") || exit 1
focus_window "$colors"
xdotool key --clearmodifiers alt+h
sleep 0.2
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 '#ff0000'
xdotool key --clearmodifiers Tab
sleep 0.4
import -window root "$work/color-panel.png"
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
# The fourth segment: all borders.
xdotool mousemove --window "$inspector" $(window_at 142 175) click 1
sleep 0.6
import -window root "$work/borders.png"
# A picture under the block (clear of the colour panel) through Insert > Image...; it comes
# in selected.
refocus
mouse_to_cell 0 7
xdotool click 1
sleep 0.3
insert_image_through_dialog "$work/picture.png" "$work/plenar.log" || exit 1
# The pane now shows the picture: its shadow box, then 50 in the opacity field.
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
xdotool mousemove --window "$inspector" $(window_at 58 272) click 1
sleep 0.5
xdotool mousemove --window "$inspector" $(window_at 99 429) click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "50"
xdotool key --clearmodifiers Return
sleep 0.8
import -window root "$work/picture-pane.png"
refocus
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_looks" "$book" > "$work/looks.txt"
echo "looks:"; cat "$work/looks.txt"
red=$'\ttop 11 #ff0000\tbottom 11 #ff0000\tleft 11 #ff0000\tright 11 #ff0000'
{
  for cell in B2 C2 B3 C3; do printf '%s%s\n' "$cell" "$red"; done
  printf 'graphic\topacity 0.5\tshadow 315 6 10 #000000\tstroke 0 1\n'
} > "$work/expected.txt"
diff "$work/expected.txt" "$work/looks.txt"
echo "screenshots: $work/color-panel.png $work/borders.png $work/picture-pane.png"

#!/usr/bin/env bash
# Charts and pictures in the real Plenar under a virtual X server. Types a small table with a
# header row and a label column into A1:C4, selects it and chooses Insert > Chart; clicks H3
# and inserts a PNG through Insert > Image... and its file dialog. Copies cells, the chart and
# the picture in turn while a second program lists the clipboard's types; then that program
# offers a PNG of its own, which Ctrl+V pastes at the current cell as a picture. Saves, quits,
# reads the package back, opens it again and takes a screenshot of what it draws.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo xclip convert

new_workbook "$plenar" "$work" Charted.plenar empty
convert -size 120x80 gradient:orange-purple "$work/picture.png"
convert -size 60x40 xc:teal "$work/offered.png"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Charted.plenar' "$work/plenar.log" || exit 1
sleep 0.5
# Column by column: Return ends each input and moves down.
column() {
  for value in "$@"; do
    if [ -n "$value" ]; then xdotool type --delay 60 "$value"; xdotool key --delay 60 Return; else xdotool key --delay 60 Down; fi
  done
  xdotool key --delay 60 Up Up Up Up Right
}
column "" Jan Feb Mar
column North 10 20 30
column South 15 25 5
xdotool key --delay 60 Left Left Left shift+Right shift+Right shift+Down shift+Down shift+Down
sleep 0.3
clear_clipboard
xdotool key --clearmodifiers ctrl+c
wait_for_clipboard application/x-plenar-block "$work/plenar.log" || exit 1
xclip -selection clipboard -o -t TARGETS > "$work/cells-types.out" 2>>"$work/xclip.err" || true
xdotool key --clearmodifiers alt+i
sleep 0.6
import -window root "$work/insert-menu.png"
xdotool key --delay 100 h
sleep 1
import -window root "$work/chart-inserted.png"
# The chart stands at A1; H3 is beside it.
mouse_to_cell 7 2
xdotool click 1
sleep 0.3
insert_image_through_dialog "$work/picture.png" "$work/plenar.log" "$work/image-dialog.png" || exit 1
import -window root "$work/picture-inserted.png"
# The picture is selected: copy it; then the chart, clicked inside its frame.
clear_clipboard
xdotool key --clearmodifiers ctrl+c
wait_for_clipboard image/tiff "$work/plenar.log" || exit 1
xclip -selection clipboard -o -t TARGETS > "$work/picture-types.out" 2>>"$work/xclip.err" || true
xdotool mousemove --window "$window" $(grid_at 160 44) click 1
sleep 0.3
clear_clipboard
xdotool key --clearmodifiers ctrl+c
wait_for_clipboard application/x-plenar-chart "$work/plenar.log" || exit 1
xclip -selection clipboard -o -t TARGETS > "$work/chart-types.out" 2>>"$work/xclip.err" || true
# Another program's PNG, pasted at H10.
xclip -selection clipboard -t image/png -i "$work/offered.png" >/dev/null 2>&1
wait_for_clipboard image/png "$work/plenar.log" || exit 1
mouse_to_cell 7 9
xdotool click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+v
sleep 1
import -window root "$work/pasted.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
# Opened again: what the package holds is drawn.
open_and_focus "$plenar" "$book" 'Charted.plenar' "$work/plenar-reopened.log" || exit 1
sleep 1.5
import -window root "$work/reopened.png"
quit_with_ctrl_q "$pid" "$work/plenar-reopened.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"

for kind in cells chart picture; do echo "$kind types:"; sort "$work/$kind-types.out"; done
expect_types() {
  local kind="$1"; shift
  diff <(printf '%s\n' "$@" | sort) <(grep -v -E '^(TARGETS|MULTIPLE|TIMESTAMP|SAVE_TARGETS)$' "$work/$kind-types.out" | sort)
}
# Text also goes under the X names of text and the charset-qualified type.
expect_types cells application/x-plenar-block text/plain "text/plain;charset=utf-8" UTF8_STRING STRING TEXT text/tab-separated-values text/html
expect_types chart application/x-plenar-chart application/pdf image/tiff
expect_types picture image/tiff

expect_cells "$book" "$work" 'B1\tNorth\tNorth\nC1\tSouth\tSouth\nA2\tJan\tJan\nB2\t10\t10\nC2\t15\t15\nA3\tFeb\tFeb\nB3\t20\t20\nC3\t25\t25\nA4\tMar\tMar\nB4\t30\t30\nC4\t5\t5\n'
"$tools/plenar_read_graphics" "$book" > "$work/graphics.txt"
echo "graphics:"; cat "$work/graphics.txt"
grep -q -P '^page 0 0\tframe [0-9.]+ [0-9.]+ 400 200\tchart A1:C4\tlabels 1 1$' "$work/graphics.txt"
grep -q -P '\tframe [0-9.]+ [0-9.]+ 120 80\tpicture picture.png\t[0-9]+ bytes$' "$work/graphics.txt"
grep -q -P '\tframe [0-9.]+ [0-9.]+ 60 40\tpicture pasteboardData' "$work/graphics.txt"
[ "$(wc -l < "$work/graphics.txt")" -eq 3 ]
echo "package:"; find "$book" -type f | sort
echo "screenshots: $work/chart-inserted.png $work/picture-inserted.png $work/pasted.png $work/reopened.png"

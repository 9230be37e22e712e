#!/usr/bin/env bash
# Types a block of two by two cells into an empty workbook in the real Plenar under a virtual
# X server, selects it with Shift and the arrows, copies with Ctrl+C, clicks D5 and pastes
# with Ctrl+V; a second program reads the text flavours off the clipboard meanwhile. Takes a
# screenshot, saves with Ctrl+S, quits with Ctrl+Q and reads the package back.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo xclip

new_workbook "$plenar" "$work" Pasted.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Pasted.plenar' "$work/plenar.log" || exit 1
# A1 1, A2 3, B1 2, B2 =B1*2: Return ends each input and moves down; the arrows move while
# no input runs.
xdotool type --delay 80 "1"; xdotool key --delay 80 Return
xdotool type --delay 80 "3"; xdotool key --delay 80 Return
xdotool key --delay 80 Up Up Right
xdotool type --delay 80 "2"; xdotool key --delay 80 Return
xdotool type --delay 80 "=B1*2"; xdotool key --delay 80 Return
xdotool key --delay 80 Up Up Left shift+Right shift+Down
sleep 0.3
clear_clipboard
xdotool key --clearmodifiers ctrl+c
wait_for_clipboard application/x-plenar-block "$work/plenar.log" || exit 1
for target in TARGETS UTF8_STRING text/plain text/tab-separated-values text/html; do
  xclip -selection clipboard -o -t "$target" > "$work/clip-$(echo "$target" | tr '/' '_').out" 2>"$work/xclip.err" || true
done
mouse_to_cell 3 4
xdotool click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+v
sleep 0.8
import -window root "$work/pasted.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"

echo "clipboard targets:"; cat "$work/clip-TARGETS.out"
for target in text_plain UTF8_STRING text_tab-separated-values; do
  printf '1\t2\n3\t4' | cmp - "$work/clip-$target.out"
done
grep -q '<td>3</td><td>4</td>' "$work/clip-text_html.out"
grep -q 'application/x-plenar-block' "$work/clip-TARGETS.out"

"$tools/plenar_read_workbook" "$book" > "$work/cells.txt"
echo "cells:"; cat "$work/cells.txt"
printf 'A1\t1\t1\nB1\t2\t2\nA2\t3\t3\nB2\t=B1*2\t4\nD5\t1\t1\nE5\t2\t2\nD6\t3\t3\nE6\t=E5*2\t4\n' > "$work/expected.txt"
diff <(sort "$work/expected.txt") <(sort "$work/cells.txt")
echo "screenshot: $work/pasted.png"

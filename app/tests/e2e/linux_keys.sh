#!/usr/bin/env bash
# The keys of Linux spreadsheets with real key events in the real Plenar under a virtual X
# server: Alt+Return breaks the line in A1, whose row grows to two lines; Ctrl+Down from A1 stops at the end of the run
# A1:A4, then at the next filled cell A7, where "found" is typed beside it; Ctrl+; enters
# today's date into C1 (the same day as =TODAY() in C2); Ctrl+Space on D1 selects column D,
# whose two cells Delete then clears; Ctrl+1 brings up the inspector on its Format pane. The
# package is saved and read back through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Keys.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Keys.plenar' "$work/plenar.log" || exit 1
xdotool type --delay 80 "Line one"
xdotool key --clearmodifiers alt+Return
xdotool type --delay 80 "two"
xdotool key --delay 80 Return
for n in 1 2 3; do xdotool type --delay 80 "$n"; xdotool key --delay 80 Return; done
xdotool key --delay 80 Down Down
xdotool type --delay 80 "7"
xdotool key --delay 80 Return
xdotool key --clearmodifiers ctrl+Home
xdotool key --clearmodifiers ctrl+Down
xdotool key --clearmodifiers ctrl+Down
xdotool key --delay 80 Right
xdotool type --delay 80 "found"
xdotool key --delay 80 Return
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 80 Right Right
xdotool key --clearmodifiers ctrl+semicolon
xdotool key --delay 80 Down
xdotool type --delay 80 "=TODAY()"
xdotool key --delay 80 Return
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 80 Right Right Right
for word in keep too; do xdotool type --delay 80 "$word"; xdotool key --delay 80 Return; done
xdotool key --delay 80 Up Up
xdotool key --clearmodifiers ctrl+space
sleep 0.3
import -window root "$work/column-selected.png"
xdotool key --clearmodifiers Delete
sleep 0.5
import -window root "$work/keys.png"
xdotool key --clearmodifiers ctrl+1
inspector=$(wait_for_window '^Format$' "$pid" "$work/plenar.log") || exit 1
sleep 0.8
import -window root "$work/format-inspector.png"
refocus
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" > "$work/cells.txt"
cat "$work/cells.txt"
value() { awk -F'\t' -v name="$1" '$1 == name { print $3 }' "$work/cells.txt"; }
grep -qP '^A1\tLine one$' "$work/cells.txt" && grep -qP '^two\ttwo$|^two\tLine one$' "$work/cells.txt" \
  || { echo "A1 holds no line break"; exit 1; }
"$tools/plenar_read_workbook" "$book" lines > "$work/lines.txt"
height() { awk -F'\t' -v name="row $1" '$1 == name { sub("size ", "", $4); print $4 }' "$work/lines.txt"; }
awk -v one="$(height 1)" -v two="$(height 2)" 'BEGIN { exit !(one >= 1.8 * two) }' \
  || { echo "row 1 is not two lines high: $(height 1) against $(height 2)"; exit 1; }
[ "$(value B7)" = "found" ] || { echo "Ctrl+Down did not stop at A4 then A7"; exit 1; }
[ "$(value B4)" = "" ] || { echo "Ctrl+Down went past A4"; exit 1; }
[ -n "$(value C1)" ] && [ "$(value C1)" = "$(value C2)" ] || { echo "C1 is not today's date"; exit 1; }
! grep -qP '^D[0-9]+\t' "$work/cells.txt" || { echo "column D was not selected whole"; exit 1; }
echo "screenshots: $work/column-selected.png $work/keys.png $work/format-inspector.png"

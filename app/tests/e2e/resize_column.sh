#!/usr/bin/env bash
# Opens an empty native package in the real Plenar under a virtual X server, drags the edge
# between the B and C column headers 30 points to the right (40 pixels at 96 dpi) with a real
# held button, takes a screenshot during the drag, saves with Ctrl+S and quits with Ctrl+Q;
# then reads the package back through the engine: column B is 30 points wider, A and C are
# unchanged.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo convert

new_workbook "$plenar" "$work" Resized.plenar empty
"$tools/plenar_read_workbook" "$book" widths > "$work/before.txt"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Resized.plenar' "$work/plenar.log" || exit 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# The current cell's column is highlighted in the header: move it away from A to C.
xdotool key --delay 80 Right Right Right Right
sleep 0.5
import -window root "$work/before.png"
# The column header is the first strip below the menu bar whose bottom line is the header's
# grey; its column edges are the pixel columns of that grey through the strip's height.
pixel() { convert "$work/before.png" -format "%[fx:int(255*p{$1,$2}.r)]" info:; }
# Inside the first column, just right of the 40-point row header.
column=$((X + $(window_pixels 60)))
bottom=""
for y in $(seq $((Y + 10)) $((Y + $(window_pixels 200)))); do
  if [ "$(pixel "$column" "$y")" -eq 179 ] && [ "$(pixel "$column" $((y + 1)))" -eq 255 ]; then bottom=$y; break; fi
done
if [ -z "$bottom" ]; then echo "no column header found"; kill "$pid"; exit 1; fi
# The header is 15 points high: its middle, and a strip of its lower part where the edges run.
middle=$((bottom - $(window_pixels 10)))
strip=$(window_pixels 13)
convert "$work/before.png" -crop "${WIDTH}x${strip}+${X}+$((bottom - strip))" -depth 8 txt:- \
  | awk -F'[,:() ]+' -v n="$strip" 'NR > 1 { if ($5 == 179) count[$1]++ } END { for (x in count) if (count[x] == n) print x }' \
  | sort -n > "$work/edges.txt"
# The row header's own edge comes first, then A|B and B|C.
edge=$(sed -n 3p "$work/edges.txt")
if [ -z "$edge" ]; then echo "no column edges found"; cat "$work/edges.txt"; kill "$pid"; exit 1; fi
edge=$((X + edge))
echo "header bottom $bottom, edge between B and C at x $edge"
xdotool mousemove "$edge" "$middle"
sleep 0.3
xdotool mousedown 1
sleep 0.2
# Steps of 7.5 points: 10 pixels at 96 dpi.
for step in 10 20 30 40; do
  xdotool mousemove "$((edge + $(window_pixels "$step")))" "$middle"
  sleep 0.15
done
sleep 0.5
import -window root "$work/dragging.png"
xdotool mouseup 1
sleep 0.5
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" widths > "$work/after.txt"
echo "widths before:"; cat "$work/before.txt"
echo "widths after:"; cat "$work/after.txt"
awk -F'\t' 'NR == FNR { old[$1] = $2; next }
            $1 == "B" && $2 != old["B"] + 30 { print "column B is " $2 ", expected " old["B"] + 30; bad = 1 }
            $1 != "B" && $2 != old[$1] { print "column " $1 " changed to " $2; bad = 1 }
            END { exit bad }' "$work/before.txt" "$work/after.txt"
echo "screenshot during the drag: $work/dragging.png"

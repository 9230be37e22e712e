#!/usr/bin/env bash
# The size a point takes on screen in the real Plenar under a virtual X server of 96 dpi, as
# the desktop's other programs draw it: a sentence typed into A1 and made one size smaller
# (Format > Font > Smaller, Ctrl+[, from 11 to 10 points) is about 13 pixels from the top of
# its tallest letter to the bottom of its lowest one at 100 %, and its row, which fits the
# smaller font, is its height in points times 96/72 pixels high. The screenshot is measured;
# the package is read back through the engine, whose sizes stay in points.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo convert

new_workbook "$plenar" "$work" Size.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Size.plenar' "$work/plenar.log" || exit 1
xdotool type --delay 40 "The quick brown fox jumps over the lazy dog"
xdotool key --delay 80 Return Up
xdotool key --clearmodifiers ctrl+bracketleft
sleep 0.3
# The current cell's frame away from the measured cells.
xdotool key --delay 80 Down Down Down Down Down Right Right Right Right
sleep 0.8
import -window "$window" "$work/size.png"
echo "$DPR" > "$work/dpr.txt"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
DPR=$(cat "$work/dpr.txt")
"$tools/plenar_read_workbook" "$book" lines > "$work/lines.txt"
cat "$work/lines.txt"
# The first row's height in points, as the package stores it.
row=$(awk -F'\t' '$1 == "row 1" { for (i = 2; i <= NF; i++) if ($i ~ /^size /) { sub(/^size /, "", $i); print $i } }' "$work/lines.txt")
[ -n "$row" ] || { echo "no height for row 1"; exit 1; }

# Row 1 across A to E: the dark pixels of the text, their top and bottom.
read -r x0 y0 <<<"$(grid_at 1 1)"
read -r x1 y1 <<<"$(grid_at 370 "$(awk -v h="$row" 'BEGIN { print h - 1 }')")"
convert "$work/size.png" -crop "$((x1 - x0))x$((y1 - y0))+${x0}+${y0}" -colorspace Gray -depth 8 txt:- \
  | awk -F'[,:() ]+' 'NR > 1 && $5 < 128 { if (top == "" || $2 < top) top = $2; if ($2 > bottom) bottom = $2;
                                            if (left == "" || $1 < left) left = $1; if ($1 > right) right = $1 }
                      END { print top, bottom, left, right }' > "$work/ink.txt"
read -r top bottom left right < "$work/ink.txt"
[ -n "$top" ] || { echo "no text in A1"; exit 1; }
text=$((bottom - top + 1))
width=$((right - left + 1))
# Down column E, empty, from the header's bottom line (row 1's top): the grid line under
# row 1.
read -r ex _ <<<"$(grid_cell_centre 4 0)"
convert "$work/size.png" -crop "1x$(window_pixels 60)+${ex}+$((GRID_TOP - 1))" -colorspace Gray -depth 8 txt:- \
  | awk -F'[,:() ]+' 'NR > 1 && $5 < 240 { print $2 }' > "$work/grid.txt"
pitch=$(awk 'NR == 1 { first = $1 } NR > 1 && $1 > first + 2 { print $1 - first; exit }' "$work/grid.txt")
[ -n "$pitch" ] || { echo "no grid line under row 1"; cat "$work/grid.txt"; exit 1; }
echo "10-point text: $text pixels from top to bottom, the sentence $width pixels wide"
echo "row 1, $row points high: $pitch pixels"
awk -v t="$text" -v p="$pitch" -v h="$row" -v r="$DPR" 'BEGIN {
  s = 96 / 72 * r; bad = 0
  # Ascender to descender of a sans-serif face is about its size.
  if (t < 10 * s * 0.8 || t > 10 * s * 1.15) { print "the text is " t " pixels high, not about " 10 * s; bad = 1 }
  if (p < h * s - 1 || p > h * s + 1) { print "row 1 is " p " pixels high, not " h * s; bad = 1 }
  exit bad }'
echo "screenshot: $work/size.png"

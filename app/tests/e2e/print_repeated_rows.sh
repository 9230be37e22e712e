#!/usr/bin/env bash
# A print range and repeated header rows set by a user in the real Plenar under a virtual
# X server: headings typed into A1:B1, A1:B20 selected and File > Print Range > Set chosen,
# then on the inspector's Sheet pane the print scale made 200 % and row 1 repeated; the sheet
# is exported as PDF through File > Export and saved. pdfinfo counts the pages, pdftotext
# finds the headings on every page and nothing of column C, and pdftoppm renders the pages
# for a look; the package is read back through the engine.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo pdfinfo pdftotext pdftoppm

new_workbook "$plenar" "$work" Print.plenar table
mkdir -p "$work/out"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Print.plenar' "$work/plenar.log" || exit 1
# Room for row 20 at the screen's size of a point.
xdotool windowsize "$window" 800 $(window_pixels 700)
sleep 0.8
refocus
# Headings over the two columns to print.
mouse_to_cell 0 0
xdotool click 1
xdotool type --delay 60 "Number"
xdotool key Tab
xdotool type --delay 60 "Mixed"
xdotool key Return
sleep 0.3
# A1:B20, then File > Print Range > Set: the range is the menu's last item but Quit.
mouse_to_cell 0 0
xdotool click 1
mouse_to_cell 1 19
xdotool keydown shift click 1 keyup shift
sleep 0.3
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key --delay 150 Up Up Right
sleep 0.4
import -window root "$work/1-print-range-menu.png"
xdotool key Return
sleep 0.5
# The inspector on its second pane, Sheet.
inspector=$(open_inspector_pane 1 "$work/plenar.log") || exit 1
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
# The scale field and the field of the last repeated row, in the panel's pixels.
xdotool mousemove --window "$inspector" $(window_at 178 326) click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "200"
xdotool key --clearmodifiers Tab
sleep 0.4
xdotool mousemove --window "$inspector" $(window_at 213 383) click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "1"
xdotool key --clearmodifiers Tab
sleep 0.6
import -window root "$work/2-sheet-pane.png"
export_through_dialog p "$work/out/Print.pdf" "$work/plenar.log" "$work/3-export.png" || exit 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.5
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
pdfinfo "$work/out/Print.pdf" > "$work/pdfinfo.txt"
cat "$work/pdfinfo.txt"
pages=$(awk '/^Pages:/ {print $2}' "$work/pdfinfo.txt")
[ "${pages:-0}" -ge 2 ] || { echo "expected at least two pages, got ${pages:-none}"; exit 1; }
for page in $(seq 1 "$pages"); do
  text=$(pdftotext -layout -f "$page" -l "$page" "$work/out/Print.pdf" -)
  grep -q "Number" <<<"$text" || { echo "page $page lacks the repeated headings:"; echo "$text"; exit 1; }
  grep -q "Mixed" <<<"$text" || { echo "page $page lacks the repeated headings:"; echo "$text"; exit 1; }
  if grep -q "c1[0-9]" <<<"$text"; then echo "page $page prints column C, outside the print range"; exit 1; fi
done
# The last data row is on a later page than the first.
pdftotext -f "$pages" -l "$pages" "$work/out/Print.pdf" - | grep -qw "20"
pdftoppm -r 50 -png "$work/out/Print.pdf" "$work/page"
"$tools/plenar_read_workbook" "$book" print > "$work/print.txt"
echo "read back:"; cat "$work/print.txt"
printf 'Sheet1\tprint range A1:B20\trepeat rows 1:1\tscale 2\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/print.txt"
echo "pages: $work/page-*.png screenshots: $work/*.png"

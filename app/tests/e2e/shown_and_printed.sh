#!/usr/bin/env bash
# Opens a native package whose column B is narrow in the real Plenar under a virtual X server
# and types, with real key events, an accented text with a euro sign into A1, =SUM(1,2,3) into
# A2 and the ten-digit number 1260265303 into the narrow B1; takes a screenshot; prints with
# Ctrl+P into the print dialog's PDF file; exports the sheet as CSV through File > Export,
# typing the file name into the save panel; saves with Ctrl+S and quits with Ctrl+Q. Then the
# PDF must have one page (pdfinfo; its picture is kept), the CSV must hold the text as UTF-8,
# and the package read back through the engine must hold 6 for the sum.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool xmodmap import xdpyinfo pdfinfo pdftoppm

new_workbook "$plenar" "$work" Shown.plenar narrow
mkdir -p "$work/out"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
map_keysyms udiaeresis ssharp EuroSign eacute || exit 1
open_and_focus "$plenar" "$book" 'Shown.plenar' "$work/plenar.log" || exit 1
xdotool type --delay 80 "Grüße € café"
xdotool key --delay 80 Return
xdotool type --delay 80 "=SUM(1,2,3)"
xdotool key --delay 80 Return Up Up Right
xdotool type --delay 80 "1260265303"
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/shown.png"

# The print dialog's own printer writes a PDF file named after the document, in the home
# folder.
xdotool key --clearmodifiers ctrl+p
wait_for_window '^Print' "$pid" "$work/plenar.log" >/dev/null || exit 1
sleep 0.8
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do
  if [ -s "$HOME/Shown.pdf" ]; then break; fi
  sleep 0.2
done
[ -s "$HOME/Shown.pdf" ] || { echo "nothing printed"; cat "$work/plenar.log"; exit 1; }
sleep 0.5

# Export as CSV, typing the file name into the save panel.
export_through_dialog c "$work/out/Shown.csv" "$work/plenar.log" || exit 1
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"

pdf="$work/home/Shown.pdf"
pdfinfo "$pdf" > "$work/pdfinfo.txt"
cat "$work/pdfinfo.txt"
pages=$(awk '/^Pages:/ {print $2}' "$work/pdfinfo.txt")
[ "${pages:-0}" -eq 1 ] || { echo "a one-page sheet printed on $pages pages"; exit 1; }
pdftoppm -r 50 -png -singlefile "$pdf" "$work/printed"

echo "CSV:"; cat "$work/out/Shown.csv"; echo
grep -q "Grüße € café" "$work/out/Shown.csv" || { echo "the text did not survive the CSV export"; exit 1; }
grep -q "1260265303" "$work/out/Shown.csv"

"$tools/plenar_read_workbook" "$book" > "$work/cells.txt"
echo "cells:"; cat "$work/cells.txt"
grep -q "^A1	Grüße € café	Grüße € café$" "$work/cells.txt"
grep -q "^A2	=SUM(.*)	6$" "$work/cells.txt"
grep -q "^B1	1260265303	1260265303$" "$work/cells.txt"
echo "screenshot: $work/shown.png; printed page: $work/printed.png"

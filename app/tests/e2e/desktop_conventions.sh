#!/usr/bin/env bash
# The conventions of a Linux desktop, with real keys under a virtual X server:
# 1. Under LANG=de_DE.UTF-8 a new document types 2026-12-19 into A1 (a date), 42 into A2;
#    Shift+Space and Return on A2 leave it 42; dates copied as another spreadsheet's plain
#    text are pasted into A3 to C3 and are dates too; the workbook is saved, and exported as
#    PDF on A4 paper, the German locale's.
# 2. "Plenar file:///.../Comma%20Book.csv" opens the file: the import dialog proposes the
#    comma and UTF-8 and previews columns; Open opens it, and the sheet is saved.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo pdfinfo xclip

tools="$(dirname "$plenar")"
prepare_work "$work" files out
printf 'Name,Caf\xc3\xa9,Price\nTea,Cr\xc3\xa8me,3\n' > "$work/files/Comma Book.csv"
use_work_environment "$work"
"$tools/plenar_set_defaults" CSVSeparator=";" CSVEncoding=1

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
wait_for_display
export LANG=de_DE.UTF-8
unset LC_ALL LC_PAPER
open_and_focus "$plenar" "" 'Untitled' "$work/plenar.log" || exit 1
xdotool type --delay 80 "2026-12-19"
xdotool key --delay 80 Return
xdotool type --delay 80 "42"
xdotool key --delay 80 Return Up
xdotool key --clearmodifiers shift+space
sleep 0.3
import -window root "$work/row-selected.png"
xdotool key --delay 80 Return
sleep 0.5
import -window root "$work/typed.png"
# Another spreadsheet's copy as its plain text: an ISO date, the locale's date, an ISO
# date-time, pasted into A3.
printf '2026-12-19\t19.12.2026\t2026-12-19 14:30:00\n' | xclip -selection clipboard -i
xdotool key --delay 80 Down Home
xdotool key --clearmodifiers ctrl+v
sleep 0.5
import -window root "$work/pasted.png"
export_through_dialog p "$work/out/New.pdf" "$work/plenar.log" || exit 1
refocus
xdotool key --clearmodifiers ctrl+s
panel=$(wait_for_window '^Save Document$' "$pid" "$work/plenar.log") || exit 1
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/out/Typed.plenar"
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do [ -e "$work/out/Typed.plenar" ] && break; sleep 0.2; done
sleep 1
refocus
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1

uri="file://$(printf '%s' "$work/files/Comma Book.csv" | sed 's/ /%20/g')"
"$plenar" "$uri" >"$work/plenar-uri.log" 2>&1 &
pid=$!
dialog=$(wait_for_window '^Import Text$' "$pid" "$work/plenar-uri.log") || exit 1
focus_window "$dialog"
import -window root "$work/csv-dialog.png"
# Return in the separator field only applies it; from the encoding pop-up it opens the file.
xdotool key --clearmodifiers alt+e
sleep 0.3
xdotool key --clearmodifiers Return
opened=$(wait_for_window 'Comma Book' "$pid" "$work/plenar-uri.log") || exit 1
focus_window "$opened"
window="$opened"
import -window root "$work/csv-opened.png"
xdotool key --clearmodifiers ctrl+s
panel=$(wait_for_window '^Save Document$' "$pid" "$work/plenar-uri.log") || exit 1
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/out/Comma.plenar"
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do [ -e "$work/out/Comma.plenar" ] && break; sleep 0.2; done
sleep 1
refocus
quit_with_ctrl_q "$pid" "$work/plenar-uri.log" || exit 1
DRIVE

bash "$(cd "$(dirname "$0")/../../.." && pwd)/scripts/xvfb.sh" 1280x800x24 bash "$work/drive.sh" "$plenar" "$work"
"$tools/plenar_read_workbook" "$work/out/Typed.plenar" > "$work/typed.txt"
cat "$work/typed.txt"
# A1 and the pasted A3 and B3 are the same day as a number (a date, not the typed text), C3
# that day at 14:30; A2 is still 42.
value() { awk -F'\t' -v name="$1" '$1 == name { print $3 }' "$work/typed.txt"; }
day=$(value A1)
[[ "$day" =~ ^[0-9]+$ ]] || { echo "A1 is no date: $day"; exit 1; }
[ "$(value A3)" = "$day" ] && [ "$(value B3)" = "$day" ] || { echo "the pasted dates are not $day"; exit 1; }
awk -v t="$(value C3)" -v d="$day" 'BEGIN { exit !(t - d > 0.6041 && t - d < 0.6042) }' || { echo "C3 is no date-time"; exit 1; }
grep -qP '^A2\t42\t42$' "$work/typed.txt" || { echo "A2 changed"; exit 1; }
pdfinfo "$work/out/New.pdf" > "$work/pdfinfo.txt"
cat "$work/pdfinfo.txt"
grep -qE 'Page size: *595(\.[0-9]+)? x 84[12](\.[0-9]+)? pts \(A4\)' "$work/pdfinfo.txt" || { echo "the PDF is not A4"; exit 1; }
expect_cells "$work/out/Comma.plenar" "$work" 'A1\tName\tName\nB1\tCafé\tCafé\nC1\tPrice\tPrice\nA2\tTea\tTea\nB2\tCrème\tCrème\nC2\t3\t3\n'
echo "screenshots: $work/row-selected.png $work/typed.png $work/pasted.png $work/csv-dialog.png $work/csv-opened.png"

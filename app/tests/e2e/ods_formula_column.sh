#!/usr/bin/env bash
# Opens in the real Plenar under a virtual X server an OpenDocument file whose columns hold
# one formula each down their rows (=A1+1, =A2+1 ...; =B1*2 ...; a repeated row of =$A$1*3),
# which the reader shares between the cells of each column. With real key events: types 100
# over A3, which its row's formulas read; types =A5*10 over B5 and takes it back with Ctrl+Z;
# saves as a package through File > Save As and exports as OpenDocument through File >
# Export, then opens the export again. Read back through the engine, both files hold every
# cell's own formula with the value the edits give it.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo python3

tools="$(dirname "$plenar")"
prepare_work "$work" out
book="$work/Formulas.ods"
python3 - "$book" <<'PACK'
import sys, zipfile
rows = ""
for n in range(1, 9):
    rows += ('<table:table-row><table:table-cell office:value-type="float" office:value="%d"/>'
             '<table:table-cell table:formula="of:=[.A%d]+1"/><table:table-cell table:formula="of:=[.B%d]*2"/>'
             '</table:table-row>' % (n, n, n))
rows += ('<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="float" office:value="5"/>'
         '<table:table-cell table:formula="of:=[.$A$1]*3"/></table:table-row>')
content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
           'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
           'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body><office:spreadsheet>'
           '<table:table table:name="Data">' + rows + '</table:table></office:spreadsheet></office:body>'
           '</office:document-content>')
with zipfile.ZipFile(sys.argv[1], "w") as package:
    package.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
    package.writestr("content.xml", content)
PACK

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Formulas.ods' "$work/plenar.log" || exit 1
sleep 1
import -window root "$work/opened.png"
xdotool key --delay 80 Down Down
xdotool type --delay 80 "100"
xdotool key --delay 80 Return Right Down
xdotool type --delay 80 "=A5*10"
xdotool key --delay 80 Return
sleep 0.5
import -window root "$work/typed.png"
xdotool key --clearmodifiers ctrl+z
sleep 0.8
import -window root "$work/edited.png"
save_as_through_panel "$work/out/Formulas.plenar" "$work/plenar.log" || exit 1
sleep 1
refocus
export_through_dialog o "$work/out/Formulas.ods" "$work/plenar.log" || exit 1
sleep 1
refocus
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
open_and_focus "$plenar" "$work/out/Formulas.ods" 'Formulas.ods' "$work/reopened.log" || exit 1
sleep 1
import -window root "$work/reopened.png"
quit_with_ctrl_q "$pid" "$work/reopened.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_quiet_log "$work/plenar.log" "$work/reopened.log"
expected=""
for n in 1 2 3 4 5 6 7 8; do
  a=$n; [ $n -eq 3 ] && a=100
  expected+="A$n\\t$a\\t$a\\nB$n\\t=A$n+1\\t$((a + 1))\\nC$n\\t=B$n*2\\t$((2 * (a + 1)))\\n"
done
for n in 9 10; do expected+="A$n\\t5\\t5\\nB$n\\t=\$A\$1*3\\t3\\n"; done
expect_cells "$work/out/Formulas.plenar" "$work" "$expected"
expect_cells "$work/out/Formulas.ods" "$work" "$expected"
echo "screenshots: $work/opened.png $work/typed.png $work/edited.png $work/reopened.png"

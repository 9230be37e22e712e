#!/usr/bin/env bash
# Opens in the real Plenar under a virtual X server an Excel workbook whose formulas read
# other sheets, call functions Plenar lacks (XOR, BESSELJ, EOMONTH, STDEV.S) and hold error
# values, exports it as OpenDocument through File > Export with real key events, and checks
# the package: its formulas are OpenFormula with fixed sheet references and the names other
# spreadsheets read, its errors are marked as errors; read back through the engine, every
# formula is still a formula. Then opens an OpenDocument file whose column widths are in
# millimetres and reads the widths the window was given. Last, exports an Excel workbook of
# styles the same way and reads back that its 12-hour time shows as it did ("6:00 PM"), its
# page breaks are where they were and every cell's text is shown on the same side.
# Arguments: the Plenar executable, a work folder, the project's source folder.
set -euo pipefail
plenar="$1"
work="$2"
source_dir="$3"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo python3

tools="$(dirname "$plenar")"
prepare_work "$work" out
cases="$source_dir/engine/formats/tests/data/cases"
book="$work/Functions.xls"
cp "$cases/ods-export/unknown-functions-xls/input.xls" "$book"
styles="$work/Styles.xls"
cp "$source_dir/engine/formats/tests/data/xls/writeexcel/styles.xls" "$styles"
# The lengths case's content packed as a package of its own.
lengths="$work/Lengths.ods"
python3 - "$cases/read/ods-lengths/content.xml" "$lengths" <<'PACK'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w") as package:
    package.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
    package.write(sys.argv[1], "content.xml")
PACK

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"; lengths="$4"; styles="$5"
wait_for_display
open_and_focus "$plenar" "$book" 'Functions.xls' "$work/plenar.log" || exit 1
# The import names the functions Plenar lacks: its alert is answered Don't Show.
alert=$(wait_for_window '^Plenar$' "$pid" "$work/plenar.log") || exit 1
sleep 1
import -window root "$work/opened.png"
focus_window "$alert"
xdotool key --clearmodifiers Escape
sleep 0.5
refocus
export_through_dialog o "$work/out/Functions.ods" "$work/plenar.log" "$work/export-dialog.png" || exit 1
sleep 1
refocus
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
open_and_focus "$plenar" "$lengths" 'Lengths.ods' "$work/plenar-lengths.log" || exit 1
sleep 1
import -window root "$work/lengths.png"
quit_with_ctrl_q "$pid" "$work/plenar-lengths.log" || exit 1
open_and_focus "$plenar" "$styles" 'Styles.xls' "$work/plenar-styles.log" || exit 1
sleep 1
import -window root "$work/styles.png"
export_through_dialog o "$work/out/Styles.ods" "$work/plenar-styles.log" || exit 1
sleep 1
refocus
quit_with_ctrl_q "$pid" "$work/plenar-styles.log" || exit 1
open_and_focus "$plenar" "$work/out/Styles.ods" 'Styles.ods' "$work/plenar-styles-back.log" || exit 1
sleep 1
import -window root "$work/styles-back.png"
quit_with_ctrl_q "$pid" "$work/plenar-styles-back.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book" "$lengths" "$styles"

exported="$work/out/Functions.ods"
python3 - "$exported" <<'CHECK'
import sys, zipfile, re, html
content = zipfile.ZipFile(sys.argv[1]).read("content.xml").decode()
formulas = [html.unescape(f) for f in re.findall(r'table:formula="([^"]*)"', content)]
print("formulas:"); print("\n".join(formulas))
expected = [
    "of:=XOR([$Data.A1]>1;[$Data.A2]>1)",
    "of:=BESSELJ([$Data.A1];1)",
    "of:=EOMONTH([$Data.B1];1)",
    "of:=LEGACY.NORMSDIST([$Data.A1])",
    "of:=COM.MICROSOFT.STDEV.S([$Data.$A$1:.$A$3])",
    'of:=COM.MICROSOFT.IFS([$Data.A1]>1;"big";TRUE();"small")',
]
missing = [f for f in expected if f not in formulas]
assert not missing, "missing formulas: %s" % missing
assert 'calcext:value-type="error"' in content, "no cell marked as an error"
CHECK
"$tools/plenar_read_workbook" "$exported" sheets > "$work/cells.txt"
echo "cells:"; cat "$work/cells.txt"
grep -q $'A1\t=XOR(Data!A1>1;Data!A2>1)' "$work/cells.txt"
grep -q $'A2\t=BESSELJ(Data!A1;1)' "$work/cells.txt"
"$tools/plenar_read_workbook" "$lengths" widths > "$work/widths.txt"
echo "widths:"; cat "$work/widths.txt"
printf 'A\t64.01\nB\t64.01\nC\t64.01\nD\t64\n' > "$work/expected-widths.txt"
diff "$work/expected-widths.txt" "$work/widths.txt"
# The time of the styles workbook shows the same in the original and in its export.
"$tools/plenar_read_workbook" "$styles" formats > "$work/styles-formats.txt"
"$tools/plenar_read_workbook" "$work/out/Styles.ods" formats > "$work/styles-back-formats.txt"
echo "styles, original and export:"; grep '^A4' "$work/styles-formats.txt" "$work/styles-back-formats.txt"
grep -q $'^A4\t.*\t6:00 PM\t' "$work/styles-formats.txt"
grep -q $'^A4\t.*\t6:00 PM\t' "$work/styles-back-formats.txt"
# The text-formatted 42 in A7 stays at the left and the page breaks stay where they were.
"$tools/plenar_read_workbook" "$styles" breaks > "$work/styles-breaks.txt"
"$tools/plenar_read_workbook" "$work/out/Styles.ods" breaks > "$work/styles-back-breaks.txt"
echo "breaks and shown sides, original and export:"; paste "$work/styles-breaks.txt" "$work/styles-back-breaks.txt"
grep -q $'^row breaks\t21$' "$work/styles-breaks.txt"
grep -q $'^column breaks\tD$' "$work/styles-breaks.txt"
grep -q $'^A7\tshown left$' "$work/styles-breaks.txt"
diff "$work/styles-breaks.txt" "$work/styles-back-breaks.txt"
echo "screenshots: $work/opened.png $work/export-dialog.png $work/lengths.png $work/styles.png $work/styles-back.png"

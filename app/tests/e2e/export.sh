#!/usr/bin/env bash
# Opens an Excel workbook in the real Plenar under a virtual X server and exports it through
# File > Export with real key events, once as OpenDocument and once as PDF, typing the file
# name into the save panel; then reads the OpenDocument file back through the engine (its
# cells must be the workbook's) and the PDF through pdfinfo.
# Arguments: the Plenar executable, a work folder, the shared test data folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo pdfinfo
require_shared_data "$3" data/xls/SimpleWithFormula.xls

tools="$(dirname "$plenar")"
prepare_work "$work" out
book="$work/SimpleWithFormula.xls"
cp "$shared/data/xls/SimpleWithFormula.xls" "$book"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"

wait_for_display
"$plenar" "$book" >"$work/plenar.log" 2>&1 &
pid=$!
window=$(wait_for_window 'SimpleWithFormula.xls' "$pid" "$work/plenar.log") || exit 1
sleep 1
export_through_dialog o "$work/out/Exported.ods" "$work/plenar.log" "$work/export-dialog.png" || exit 1
sleep 1
export_through_dialog p "$work/out/Exported.pdf" "$work/plenar.log" || exit 1
sleep 1
import -window root "$work/after.png"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"

"$tools/plenar_read_workbook" "$book" > "$work/expected.txt"
"$tools/plenar_read_workbook" "$work/out/Exported.ods" > "$work/cells.txt"
echo "cells:"; cat "$work/cells.txt"
test -s "$work/expected.txt"
diff "$work/expected.txt" "$work/cells.txt"
pdfinfo "$work/out/Exported.pdf" > "$work/pdfinfo.txt"
cat "$work/pdfinfo.txt"
pages=$(awk '/^Pages:/ {print $2}' "$work/pdfinfo.txt")
[ "${pages:-0}" -ge 1 ]
echo "screenshot: $work/export-dialog.png"

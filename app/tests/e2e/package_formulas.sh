#!/usr/bin/env bash
# In the real Plenar under a virtual X server: opens an Excel workbook whose sheets are named
# like a cell (S2, XFD1), a column (A), digits (2007) and a truth value (TRUE), answers the
# import alert with Escape (Don't Show), types a formula over the sheet XFD1 into E1, saves it
# as a package with File > Save As typed into the save panel, quits with Ctrl+Q, opens the
# package again and screenshots it. Read back through the engine, every formula is still the
# same formula with its value.
# Arguments: the Plenar executable, a work folder, the source folder.
set -euo pipefail
plenar="$1"
work="$2"
source_dir="$3"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

tools="$(dirname "$plenar")"
prepare_work "$work"
cp "$source_dir/engine/formats/tests/data/cases/package/sheet-names-xls/input.xls" "$work/Names.xls"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
wait_for_display
open_and_focus "$plenar" "$work/Names.xls" 'Names' "$work/plenar.log" || exit 1
# The import names the function Plenar lacks: its alert is answered Don't Show.
alert=$(wait_for_window '^Plenar$' "$pid" "$work/plenar.log") || exit 1
focus_window "$alert"
xdotool key --clearmodifiers Escape
sleep 0.5
refocus
xdotool key --delay 80 Right Right Right Right
xdotool type --delay 60 "='XFD1'!A1+1"
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/typed.png"
save_as_through_panel "$work/Names.plenar" "$work/plenar.log" || exit 1
sleep 1
refocus
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
open_and_focus "$plenar" "$work/Names.plenar" 'Names.plenar' "$work/reopened.log" || exit 1
sleep 1
import -window root "$work/reopened.png"
quit_with_ctrl_q "$pid" "$work/reopened.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work"
expect_cells "$work/Names.plenar" "$work" 'A1\t='"'"'S2'"'"'!A1\t2\nB1\t1\t1\nC1\t2\t2\nD1\t3\t3\nE1\t='"'"'XFD1'"'"'!A1+1\t6\nA2\t=SUM(A!$B$2:$C$3)\t7\nA3\t='"'"'XFD1'"'"'!A1*2\t10\nA4\t='"'"'TRUE'"'"'!A1+'"'"'S2'"'"'!A1\t8\nA5\t='"'"'2007'"'"'!A1+'"'"'Bob'"'"''"'"'s'"'"'!A1\t15\nA6\t=TRUE*34\t34\nA7\t=B1%+(C1+1)%\t0.04\nA8\t#N/A!\t#N/A!\nA9\t=INDEX(B1:D1;;2)\t#VALUE!\nA10\t=AND(B1;)\t#VALUE!\nA11\t=_XLFN.RRI(B1;C1;D1)\t#NAME?\nA12\t#N/A!\t#N/A!\n'
echo "screenshot: $work/reopened.png"

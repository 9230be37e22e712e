#!/usr/bin/env bash
# Types a in A1, f in F1 and x in A5 of an empty workbook in the real Plenar under a virtual X
# server, exports it as OpenDocument through File > Export with real key events, and reads the
# package back through the engine: the positions between the typed cells come back without a
# cell of their own, as they were, where the export once gave each an alignment the user
# never set; the typed cells keep the sheet's alignment.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Gaps.plenar empty
mkdir -p "$work/out"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Gaps.plenar' "$work/plenar.log" || exit 1
xdotool type --delay 80 "a"
xdotool key --delay 80 Tab Tab Tab Tab Tab
xdotool type --delay 80 "f"
xdotool key --delay 80 Return ctrl+Home Down Down Down Down
xdotool type --delay 80 "x"
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/typed.png"
export_through_dialog o "$work/out/Gaps.ods" "$work/plenar.log" || exit 1
sleep 1
refocus
# The typed workbook is kept too, so that quitting asks nothing.
save_and_quit "$pid" "$work/plenar.log" || exit 1
open_and_focus "$plenar" "$work/out/Gaps.ods" 'Gaps.ods' "$work/plenar-back.log" || exit 1
sleep 1
import -window root "$work/back.png"
quit_with_ctrl_q "$pid" "$work/plenar-back.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
exported="$work/out/Gaps.ods"
expect_cells "$exported" "$work" 'A1\ta\ta\nF1\tf\tf\nA5\tx\tx\n'
# Every cell object of A1:Z100 with its layout: only the three typed cells, in the sheet's
# alignments (general, bottom).
"$tools/plenar_read_workbook" "$exported" styles > "$work/styles.txt"
echo "cell objects:"; cat "$work/styles.txt"
cut -f1-3 "$work/styles.txt" > "$work/shown.txt"
printf 'A1\thorizontal 4\tvertical 2\nF1\thorizontal 4\tvertical 2\nA5\thorizontal 4\tvertical 2\n' > "$work/expected-shown.txt"
diff "$work/expected-shown.txt" "$work/shown.txt"
expect_quiet_log "$work/plenar.log" "$work/plenar-back.log"
echo "screenshots: $work/typed.png $work/back.png"

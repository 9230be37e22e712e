#!/usr/bin/env bash
# Types into the real Plenar under a virtual X server, with real key events, a formula of an
# add-in function (EOMONTH) and one whose text is longer than an Excel formula holds, exports
# the workbook as Excel through File > Export, answers Show to the export's warnings alert and
# looks at the document warnings; then reads the exported file back through the engine: the
# add-in call is still a formula, the long one its value.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Warned.plenar empty
mkdir -p "$work/out"
long=$(printf 'x%.0s' $(seq 1 300))

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"; long="$4"
wait_for_display
open_and_focus "$plenar" "$book" 'Warned.plenar' "$work/plenar.log" || exit 1
xdotool type --delay 60 "=EOMONTH(B1;1)"
xdotool key --delay 80 Return
xdotool type --delay 5 "=LEN(\"$long\")"
xdotool key --delay 80 Return
sleep 0.8
export_through_dialog e "$work/out/Warned.xls" "$work/plenar.log" || exit 1
alert=$(wait_for_window '^Plenar$' "$pid" "$work/plenar.log") || exit 1
focus_window "$alert"
import -window root "$work/export-alert.png"
xdotool key --clearmodifiers Return
list=$(wait_for_window '^Document Warnings$' "$pid" "$work/plenar.log") || exit 1
sleep 1
import -window root "$work/export-warnings.png"
refocus
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book" "$long"
expect_cells "$work/out/Warned.xls" "$work" 'A1\t=EOMONTH(B1;1)\t#NAME?\nA2\t300\t300\n'
echo "screenshots: $work/export-alert.png $work/export-warnings.png"

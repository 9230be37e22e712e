#!/usr/bin/env bash
# The real Plenar under a virtual X server opens a workbook whose last save was cut short on a
# file system that cannot swap two names: the old package was moved aside and the new one never
# took its name, so nothing is at the document's path but the two hidden folders beside it.
# The old version comes back with a warning (Return shows it in the warnings window), 42 is
# typed into D2 and Ctrl+S saves; the package read back through the engine holds the old cells
# and the 42, and the old version is no longer beside it. Then a damaged OpenDocument
# file opened from the command line is refused with its reader's reason and no document window.
# Neither the save put back nor the refused file leaves a diagnostic on the standard error.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Budget.plenar
XDG_CONFIG_HOME="$work/config" HOME="$work/home" "$tools/plenar_set_defaults" AutosaveDocument=false
mv "$book" "$work/.Budget.plenar.replaced-5f3c9a1e"
mkdir "$work/.Budget.plenar.saving-7d20b4c6"
printf 'cut short' > "$work/.Budget.plenar.saving-7d20b4c6/content.xml"
printf 'not a zip archive' > "$work/Damaged.ods"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Budget.plenar' "$work/first.log" || exit 1
document="$window"
alert=$(wait_for_window '^Plenar$' "$pid" "$work/first.log") || { import -window root "$work/failed.png"; exit 1; }
sleep 1
import -window root "$work/warning.png"
xdotool windowfocus --sync "$alert" 2>/dev/null || true
xdotool key --clearmodifiers Return
wait_for_window '^Document Warnings$' "$pid" "$work/first.log" >/dev/null || { import -window root "$work/failed.png"; exit 1; }
sleep 1
import -window root "$work/warnings.png"
focus_window "$document"
window="$document"
mouse_to_cell 3 1
xdotool click 1
xdotool type --delay 80 "42"
xdotool key --delay 80 Return
save_and_quit "$pid" "$work/first.log" || exit 1

"$plenar" "$work/Damaged.ods" >"$work/second.log" 2>&1 &
pid=$!
alert=$(wait_for_window '^Plenar$' "$pid" "$work/second.log") || exit 1
sleep 1
# Without a window manager the untitled workbook's window may lie over the alert.
xdotool windowraise "$alert" 2>/dev/null || true
sleep 0.5
import -window "$alert" "$work/damaged.png"
if xdotool search --onlyvisible --name 'Damaged.ods' >/dev/null 2>&1; then
  echo "a document window opened for the damaged file"; kill "$pid"; exit 1
fi
xdotool windowfocus --sync "$alert" 2>/dev/null || true
xdotool key --clearmodifiers Return
# The program goes on with an untitled workbook.
window=$(wait_for_window 'Untitled' "$pid" "$work/second.log") || exit 1
focus_window "$window"
quit_with_ctrl_q "$pid" "$work/second.log" || { kill -9 "$pid" 2>/dev/null; exit 1; }
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\tItem\tItem\nB1\tAmount\tAmount\nA2\tRent\tRent\nB2\t1200\t1200\nD2\t42\t42\nA3\tFood\tFood\nB3\t450.5\t450.5\nA4\tTravel\tTravel\nB4\t300\t300\nA5\tBooks\tBooks\nB5\t75.25\t75.25\nA7\tTotal\tTotal\nB7\t=SUM(B2:B5)\t2025.75\n'
if ls -d "$work"/.Budget.plenar.replaced-* >/dev/null 2>&1; then echo "the old version is still beside the package"; exit 1; fi
expect_quiet_log "$work/first.log" "$work/second.log"
echo "screenshots: $work/warning.png $work/warnings.png $work/damaged.png"

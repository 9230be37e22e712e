#!/usr/bin/env bash
# Starts the real Plenar without a file under a virtual X server, opens File > Open with
# Ctrl+O, types the whole path of a saved workbook package into the dialog's name field and
# presses Return: the package opens as a document (the dialog does not walk into the folder).
# Types 42 into its A1, saves with Ctrl+S and quits; then reads the package back.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Typed.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "" 'Untitled' "$work/plenar.log" || exit 1
xdotool key --clearmodifiers ctrl+o
dialog=$(wait_for_window '^Open$' "$pid" "$work/plenar.log") || exit 1
sleep 1
xdotool type --delay 40 "$book"
sleep 0.3
import -window root "$work/dialog.png"
xdotool key --delay 80 Return
opened=$(wait_for_window 'Typed.plenar' "$pid" "$work/plenar.log") || { import -window root "$work/failed.png"; exit 1; }
focus_window "$opened"
xdotool type --delay 80 "42"
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/opened.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\t42\t42\n'
echo "screenshots: $work/dialog.png $work/opened.png"

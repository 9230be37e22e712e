#!/usr/bin/env bash
# Opens a semicolon-separated Windows-1252 file with the real Plenar under a virtual X server.
# The import dialog first shows the file read as UTF-8 with commas, which fails; the user
# types "Windows WinLatin1" into the encoding list (Alt+E) and ";" into the separator field
# (Alt+S), sees the preview change, and opens it with Return. The sheet is saved as a
# workbook through the save panel; the engine reads its accented texts back.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo iconv

tools="$(dirname "$plenar")"
prepare_work "$work" files
printf 'Caf\xc3\xa9;cr\xc3\xa8me br\xc3\xbbl\xc3\xa9e\nNa\xc3\xafve;Zo\xc3\xab\n' | iconv -f UTF-8 -t CP1252 > "$work/files/Prices.csv"
use_work_environment "$work"
"$tools/plenar_set_defaults" CSVSeparator=, CSVEncoding=4

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
wait_for_display
"$plenar" "$work/files/Prices.csv" >"$work/plenar.log" 2>&1 &
pid=$!
dialog=$(wait_for_window '^Import Text$' "$pid" "$work/plenar.log") || exit 1
focus_window "$dialog"
import -window root "$work/dialog-before.png"
# The last name is "Windows WinLatin2 encoding (1250)"; the one above it is 1252. Each
# step reads the preview again.
xdotool key --clearmodifiers alt+e
sleep 0.3
xdotool key --clearmodifiers End
sleep 0.8
xdotool key --clearmodifiers Up
sleep 0.8
import -window root "$work/dialog-encoding.png"
xdotool key --clearmodifiers alt+s
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 ";"
xdotool key --clearmodifiers Return
sleep 1
import -window root "$work/dialog-after.png"
# Return in the separator field showed the new preview and left the dialog open.
if [ -z "$(xdotool search --onlyvisible --name '^Import Text$' 2>/dev/null || true)" ]; then
  echo "Return in the separator field closed the dialog"; kill "$pid"; exit 1
fi
# Return on the encoding list is the dialog's default button, "Open".
xdotool key --clearmodifiers alt+e
sleep 0.3
xdotool key --clearmodifiers Return
sleep 1.5
if [ -n "$(xdotool search --onlyvisible --name '^Import Text$' 2>/dev/null || true)" ]; then
  echo "the dialog did not close"; import -window root "$work/failed.png"; kill "$pid"; exit 1
fi
opened=$(wait_for_window 'Prices' "$pid" "$work/plenar.log") || exit 1
focus_window "$opened"
import -window root "$work/opened.png"
# An imported file is saved as a workbook: the save panel proposes Prices.plenar beside it.
xdotool key --clearmodifiers ctrl+s
panel=$(wait_for_window '^Save Document$' "$pid" "$work/plenar.log") || exit 1
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/Prices.plenar"
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do [ -e "$work/Prices.plenar" ] && break; sleep 0.2; done
sleep 1
focus_window "$opened"
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

bash "$(cd "$(dirname "$0")/../../.." && pwd)/scripts/xvfb.sh" 1280x800x24 bash "$work/drive.sh" "$plenar" "$work"
expect_cells "$work/Prices.plenar" "$work" 'A1\tCafé\tCafé\nB1\tcrème brûlée\tcrème brûlée\nA2\tNaïve\tNaïve\nB2\tZoë\tZoë\n'
echo "screenshots: $work/dialog-before.png $work/dialog-encoding.png $work/dialog-after.png $work/opened.png"

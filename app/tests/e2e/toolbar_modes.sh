#!/usr/bin/env bash
# The toolbar's display modes in the real Plenar under a virtual X server, with real keys and
# clicks: A1 to A3 get 4, 9 and 2; the toolbar's context menu switches it to text only; the
# Chart entry opens the chart kinds and inserts a stacked area chart of A1:A3; Ctrl+S saves.
# A second run starts in text only, and the Search entry brings the icons back with the
# keyboard in the search field. Screenshots of each step; the package is read back through
# the engine and the kept mode from the settings.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Modes.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Modes.plenar' "$work/plenar.log" || exit 1
sleep 0.5
for value in 4 9 2; do
  xdotool type --delay 80 "$value"
  xdotool key --delay 80 Return
done
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 80 shift+Down shift+Down
# The flexible space between Chart and Inspector: Icon and Text, Icon Only, Text Only.
xdotool mousemove --window "$window" $(window_at 350 38) click 3
sleep 0.8
import -window root "$work/1-context-menu.png"
xdotool key --delay 150 Down Down Down Return
sleep 0.8
import -window root "$work/2-text-only.png"
# The Chart entry of the labels-only toolbar opens the six kinds at once.
xdotool mousemove --window "$window" $(window_at 210 33) click 1
sleep 0.8
import -window root "$work/3-chart-kinds.png"
xdotool key --delay 150 Down Down Down Down Return
sleep 1
import -window root "$work/4-chart.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
# The settings hold their texts in UTF-16.
kept_mode() { if grep -aqP 'L\x00a\x00b\x00e\x00l\x00O\x00n\x00l\x00y' "$XDG_CONFIG_HOME"/Plenar/*.defaults; then echo text-only; else echo default; fi; }
kept_mode > "$work/mode-after-first-run.txt"

open_and_focus "$plenar" "$book" 'Modes.plenar' "$work/plenar2.log" || exit 1
sleep 0.5
import -window root "$work/5-relaunched.png"
# The Search entry: icons and labels again, the keyboard in the field.
xdotool mousemove --window "$window" $(window_at 686 33) click 1
sleep 0.8
xdotool type --delay 80 'nothing'
sleep 0.5
import -window root "$work/6-searching.png"
xdotool key --clearmodifiers Escape
save_and_quit "$pid" "$work/plenar2.log" || exit 1
kept_mode > "$work/mode-after-second-run.txt"
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\t4\t4\nA2\t9\t9\nA3\t2\t2\n'
"$tools/plenar_read_workbook" "$book" charts > "$work/charts.txt"
echo "charts:"; cat "$work/charts.txt"
printf '%b' 'chart kind 5\trange Sheet1!A1:A3\n' | diff - "$work/charts.txt"
echo "mode kept after the first run: $(cat "$work/mode-after-first-run.txt"), after the second: $(cat "$work/mode-after-second-run.txt")"
[ "$(cat "$work/mode-after-first-run.txt")" = text-only ]
[ "$(cat "$work/mode-after-second-run.txt")" = default ]
echo "screenshots: $work/*.png"

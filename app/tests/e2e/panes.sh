#!/usr/bin/env bash
# Opens a native package in the real Plenar under a virtual X server, splits the window from
# the View menu, freezes the header rows in the bottom pane, opens that pane's sheet pop-up
# and takes a screenshot; then quits with Ctrl+Q.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

for tool in xvfb-run xdotool import xdpyinfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

tools="$(dirname "$plenar")"
rm -rf "$work"
mkdir -p "$work/home" "$work/config" "$work/state"
book="$work/Panes.plenar"
"$tools/plenar_make_workbook" "$book"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
"$plenar" "$book" >"$work/plenar.log" 2>&1 &
pid=$!
window=$(wait_for_window 'Panes.plenar' "$pid" "$work/plenar.log") || exit 1
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
# View > Split Horizontally, then four rows down and View > Freeze Headers in the bottom pane.
xdotool key --delay 150 alt+v h
sleep 0.5
xdotool key --delay 80 Down Down Down Down
xdotool key --delay 150 alt+v f
sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$window")"
# The bottom pane's sheet pop-up sits at the window's bottom left corner.
xdotool mousemove --window "$window" 30 $((HEIGHT - 7)) click 1
sleep 0.8
import -window root "$work/panes.png"
xdotool key Escape
sleep 0.3
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export E2E="$(cd "$(dirname "$0")" && pwd)"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1600x1000x24" bash "$work/drive.sh" "$plenar" "$work" "$book"
echo "screenshot: $work/panes.png"

#!/usr/bin/env bash
# The real Plenar under a virtual X server starts after a crash it logged: the crash-report
# window comes first, offering to send the report, and Escape closes it as Cancel does. The program goes on to its untitled
# workbook and Ctrl+Q ends it; the next start shows no crash report, as the report was dealt
# with.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

prepare_work "$work" state/Plenar
printf 'Report 1\n\n**********\n\nSignal: 11 (Segmentation fault)\nPlenar 1.0\n' > "$work/state/Plenar/Plenar.crash.log"
touch -d '1 minute ago' "$work/state/Plenar/Plenar.crash.log"
# An address is set, so that the window offers to send; nothing listens there.
XDG_CONFIG_HOME="$work/config" HOME="$work/home" "$(dirname "$plenar")/plenar_set_defaults" PLCrashReportAddress=http://127.0.0.1:9/crash

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
wait_for_display
"$plenar" >"$work/first.log" 2>&1 &
pid=$!
report=$(wait_for_window '^Crash Report$' "$pid" "$work/first.log") || exit 1
focus_window "$report"
import -window root "$work/report.png"
xdotool key --clearmodifiers Escape
window=$(wait_for_window 'Untitled' "$pid" "$work/first.log") || { import -window root "$work/failed.png"; exit 1; }
if xdotool search --onlyvisible --name '^Crash Report$' >/dev/null 2>&1; then echo "the report stayed open"; kill "$pid"; exit 1; fi
focus_window "$window"
quit_with_ctrl_q "$pid" "$work/first.log" || exit 1

"$plenar" >"$work/second.log" 2>&1 &
pid=$!
window=$(wait_for_window 'Untitled' "$pid" "$work/second.log") || exit 1
sleep 1
import -window root "$work/second.png"
if xdotool search --onlyvisible --name '^Crash Report$' >/dev/null 2>&1; then echo "the report came back"; kill "$pid"; exit 1; fi
focus_window "$window"
quit_with_ctrl_q "$pid" "$work/second.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work"
echo "screenshots: $work/report.png $work/second.png"

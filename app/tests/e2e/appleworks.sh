#!/usr/bin/env bash
# Opens an AppleWorks spreadsheet with the real Plenar under a virtual X server. AppleWorks
# does not exist here: the program must say so in an alert (its text is the reader's, which
# the engine tests check), start no other program and write nothing beside the file; the
# alert is closed (Return) and the program quit cleanly (Ctrl+Q).
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

prepare_work "$work" files
printf 'not read: there is no AppleWorks to read it\n' > "$work/files/Budget.cwk"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
wait_for_display
"$plenar" "$work/files/Budget.cwk" >"$work/plenar.log" 2>&1 &
pid=$!
alert=$(wait_for_window '^Plenar$' "$pid" "$work/plenar.log") || exit 1
sleep 0.5
import -window root "$work/appleworks.png"
# Nothing else runs on the program's behalf.
pgrep -P "$pid" > "$work/children.txt" || true
xdotool windowfocus --sync "$alert" 2>/dev/null || xdotool windowfocus "$alert"
sleep 0.3
xdotool key --clearmodifiers Return
sleep 0.5
# The alert is gone; the program's other window takes the Quit command.
if [ -n "$(xdotool search --onlyvisible --name '^Plenar$' 2>/dev/null || true)" ]; then
  echo "the alert did not close"; kill "$pid"; exit 1
fi
window=$(xdotool search --onlyvisible --name 'Plenar' 2>/dev/null | head -n 1 || true)
if [ -n "$window" ]; then
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
else
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid"; wait "$pid"; fi
fi
DRIVE

use_work_environment "$work"
bash "$(cd "$(dirname "$0")/../../.." && pwd)/scripts/xvfb.sh" 1280x800x24 bash "$work/drive.sh" "$plenar" "$work"
test ! -s "$work/children.txt"
test "$(ls -A "$work/files")" = "Budget.cwk"
echo "screenshot: $work/appleworks.png"

#!/usr/bin/env bash
# The real Plenar under a virtual X server, with autosave every minute: it opens a saved
# workbook, 42 is typed into A1, and once the autosave has run the program is killed
# (SIGKILL, as a crash ends it). The next start, without a file, offers the autosaved
# version; Return reopens it, edited, under its own file; Ctrl+S saves it there. The package
# read back through the engine holds the 42, and no autosave is left.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Crashed.plenar empty
XDG_CONFIG_HOME="$work/config" HOME="$work/home" "$tools/plenar_set_defaults" AutosaveDocument=true AutosaveDelay=1

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
autosaves="$XDG_STATE_HOME/Plenar/Autosave Information"
wait_for_display
open_and_focus "$plenar" "$book" 'Crashed.plenar' "$work/first.log" || exit 1
xdotool type --delay 80 "42"
xdotool key --delay 80 Return
# The autosave runs a minute after the start.
for _ in $(seq 1 100); do
  if ls "$autosaves"/*.plenar/* >/dev/null 2>&1; then break; fi
  sleep 1
done
sleep 2
if ! ls "$autosaves"/*.plenar >/dev/null 2>&1; then echo "no autosave was written"; kill -9 "$pid"; exit 1; fi
kill -9 "$pid"
wait "$pid" 2>/dev/null

"$plenar" >"$work/plenar.log" 2>&1 &
pid=$!
alert=$(wait_for_window 'Plenar' "$pid" "$work/plenar.log") || exit 1
sleep 1.5
import -window root "$work/offer.png"
xdotool windowfocus --sync "$alert" 2>/dev/null || true
xdotool key --clearmodifiers Return
opened=$(wait_for_window 'Crashed.plenar' "$pid" "$work/plenar.log") || { import -window root "$work/failed.png"; exit 1; }
focus_window "$opened"
import -window root "$work/reopened.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
if ls "$autosaves"/*.plenar >/dev/null 2>&1; then echo "an autosave was left behind:"; ls -la "$autosaves"; exit 1; fi
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
expect_cells "$book" "$work" 'A1\t42\t42\n'
echo "screenshots: $work/offer.png $work/reopened.png"

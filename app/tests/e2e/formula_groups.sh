#!/usr/bin/env bash
# Shared formulas at the real window: a package of ten rows whose formula columns F (=A*2+C)
# and J (=A*3) each open as one shared formula is opened in the real Plenar under a virtual X
# server; 100 is typed over the number in A4, =A6*10 over the member J6, =A7*10 over J7 and
# that is undone with Ctrl+Z; screenshot, Ctrl+S, Ctrl+Q. Read back through the engine, the
# members that read A4 follow it, J6 keeps its own formula, J7 and its neighbours are the
# shared formula at their places again.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Groups.plenar long 10

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Groups.plenar' "$work/plenar.log" || exit 1
xdotool key --delay 80 ctrl+Home Down Down Down
xdotool type --delay 80 "100"
xdotool key --delay 80 Return
xdotool key --delay 80 Right Right Right Right Right Right Right Right Right Down
xdotool type --delay 80 "=A6*10"
xdotool key --delay 80 Return
xdotool type --delay 80 "=A7*10"
xdotool key --delay 80 Return
sleep 0.5
xdotool key --clearmodifiers ctrl+z
sleep 0.8
import -window root "$work/edited.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" > "$work/cells.txt"
grep -E '^(A[3-8]|F[3-8]|J[3-8])\s' "$work/cells.txt" | sort -V > "$work/read.txt"
echo "cells:"; cat "$work/read.txt"
printf '%b' 'A3\t2\t2\nA4\t100\t100\nA5\t4\t4\nA6\t5\t5\nA7\t6\t6\nA8\t7\t7\nF3\t=A3*2+C3\t842\nF4\t=A4*2+C4\t957\nF5\t=A5*2+C5\t684\nF6\t=A6*2+C6\t605\nF7\t=A7*2+C7\t526\nF8\t=A8*2+C8\t447\nJ3\t=A3*3\t6\nJ4\t=A4*3\t300\nJ5\t=A5*3\t12\nJ6\t=A6*10\t50\nJ7\t=A7*3\t18\nJ8\t=A8*3\t21\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/read.txt"
echo "screenshot: $work/edited.png"

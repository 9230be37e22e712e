#!/usr/bin/env bash
# Starts the real Plenar under a virtual X server with an Excel workbook, an OpenDocument
# spreadsheet and a native package on its command line, waits for their three windows,
# takes a screenshot and quits through the Quit command (Ctrl+Q), which must end the
# program cleanly. The Excel workbook names a font this machine lacks: the program's own
# diagnostics of that (and any other) stay off the standard error unless PLENAR_LOG asks.
# Arguments: the Plenar executable, a work folder, the source tree.
set -euo pipefail
plenar="$1"
work="$2"
source="$3"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

prepare_work "$work"
xls="$source/engine/formats/tests/data/xls/writeexcel/styles.xls"
ods="$source/engine/formats/tests/data/ods/libreoffice.ods"
files=("$xls" "$ods")
native="$work/Native.plenar"
maker="$(dirname "$plenar")/plenar_make_workbook"
if [ -x "$maker" ] && "$maker" "$native"; then
  files+=("$native")
fi
expected=${#files[@]}

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; expected="$3"; shift 3
wait_for_display
"$plenar" "$@" >"$work/plenar.log" 2>&1 &
pid=$!
windows=""
for _ in $(seq 1 300); do
  windows=$(xdotool search --onlyvisible --name ' - Plenar$' 2>/dev/null || true)
  if [ "$(printf '%s\n' "$windows" | grep -c .)" -ge "$expected" ]; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then echo "Plenar ended early"; cat "$work/plenar.log"; exit 1; fi
  sleep 0.2
done
count=$(printf '%s\n' "$windows" | grep -c .)
if [ "$count" -lt "$expected" ]; then
  echo "only $count of $expected windows appeared"; cat "$work/plenar.log"; kill "$pid"; exit 1
fi
sleep 1
for id in $windows; do xdotool getwindowname "$id"; done > "$work/titles.txt"
import -window root "$work/three_windows.png"
first=$(printf '%s\n' "$windows" | head -n 1)
xdotool windowfocus --sync "$first" 2>/dev/null || xdotool windowfocus "$first"
sleep 0.3
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

use_work_environment "$work"
bash "$(cd "$(dirname "$0")/../../.." && pwd)/scripts/xvfb.sh" 1600x1000x24 bash "$work/drive.sh" "$plenar" "$work" "$expected" "${files[@]}"
echo "windows:"; cat "$work/titles.txt"
test "$(grep -c ' - Plenar$' "$work/titles.txt")" -ge "$expected"
grep -q 'styles.xls' "$work/titles.txt"
grep -q 'libreoffice.ods' "$work/titles.txt"
expect_quiet_log "$work/plenar.log"
echo "screenshot: $work/three_windows.png"

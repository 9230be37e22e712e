#!/usr/bin/env bash
# Opens a comma-separated UTF-8 file of percents, numbers, truth values and texts that begin
# like them ("Tafel", "fals", "Faux"), codes with leading zeros and quoted fields with the
# real Plenar under a virtual X server, through the import dialog's Open (Return on its
# encoding list); takes a screenshot; exports the sheet as CSV through File > Export, typing the file name into the
# save panel; quits with Ctrl+Q. The exported file must show each value as the sheet shows
# it: a percent with its two decimals, rounded half up, a truth value in capitals, a text
# that only begins like one as it was, a code as text.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

tools="$(dirname "$plenar")"
prepare_work "$work" files out
printf 'Name,Share,Amount,Flag,Code,Note\nTafel,5%%,1234.5,TRUE,007,"a, b"\nfals,-12.5%%,-0.125,false,0042,"say ""hi"""\nFrance,0.125%%,1e-7,Faux,12,T\n' \
  > "$work/files/Values.csv"
use_work_environment "$work"
"$tools/plenar_set_defaults" CSVSeparator=, CSVEncoding=4

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
wait_for_display
"$plenar" "$work/files/Values.csv" >"$work/plenar.log" 2>&1 &
pid=$!
dialog=$(wait_for_window '^Import Text$' "$pid" "$work/plenar.log") || exit 1
focus_window "$dialog"
sleep 0.8
import -window root "$work/dialog.png"
# Return in the separator field, where the dialog opens, only reads the preview again; on
# the encoding list it is the dialog's default button, "Open".
xdotool key --clearmodifiers alt+e
sleep 0.3
xdotool key --clearmodifiers Return
for _ in $(seq 1 50); do
  [ -z "$(xdotool search --onlyvisible --name '^Import Text$' 2>/dev/null || true)" ] && break
  sleep 0.2
done
window=$(wait_for_window 'Values' "$pid" "$work/plenar.log") || exit 1
focus_window "$window"
sleep 1
import -window root "$work/opened.png"
export_through_dialog c "$work/out/Values.csv" "$work/plenar.log" || exit 1
sleep 0.5
focus_window "$window"
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work"

expected="$work/expected.csv"
printf 'Name,Share,Amount,Flag,Code,Note\nTafel,5.00%%,1234.5,TRUE,"007","a, b"\nfals,-12.50%%,-0.125,FALSE,"0042","say ""hi"""\nFrance,0.13%%,1.00E-7,Faux,12,T\n' \
  > "$expected"
echo "exported:"; cat "$work/out/Values.csv"
# The export may end its last line or not, as the settings say; the rest is byte for byte.
if ! diff <(sed -e '$a\' "$work/out/Values.csv" | tr -d '\r') "$expected"; then
  echo "the exported values differ from the sheet's"; exit 1
fi
echo "screenshots: $work/dialog.png $work/opened.png"

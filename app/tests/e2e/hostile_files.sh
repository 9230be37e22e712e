#!/usr/bin/env bash
# Opens two hostile OpenDocument files with the real Plenar under a virtual X server. The
# first gives one cell 100,000 attributes: the program says why it refuses it in an alert,
# closed with Return. The second holds a formula of 100,000 minus signs beside the number 21:
# it opens at once, the user types =A2*2 into B1 and saves it as a workbook through the save
# panel; the engine reads the cells back.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo python3

tools="$(dirname "$plenar")"
prepare_work "$work" files
python3 - "$work/files" <<'PY'
import sys, zipfile
folder = sys.argv[1]
namespaces = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
              'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
              'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
            '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>')
def write(name, rows):
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content ' + namespaces + '>'
               '<office:body><office:spreadsheet><table:table table:name="Sheet1">' + rows +
               '</table:table></office:spreadsheet></office:body></office:document-content>')
    with zipfile.ZipFile(folder + '/' + name, 'w') as z:
        z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
        z.writestr('META-INF/manifest.xml', manifest, zipfile.ZIP_DEFLATED)
        z.writestr('content.xml', content, zipfile.ZIP_DEFLATED)
number = '<table:table-row><table:table-cell office:value-type="float" office:value="21"/></table:table-row>'
attributes = ''.join(' table:a%d=""' % i for i in range(100000))
write('Attributes.ods', '<table:table-row><table:table-cell office:value-type="float" office:value="1"' + attributes + '/></table:table-row>')
write('Signs.ods', '<table:table-row><table:table-cell table:formula="of:=' + '-' * 100000 + '1"/></table:table-row>' + number)
PY

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"
wait_for_display
"$plenar" "$work/files/Attributes.ods" >"$work/plenar.log" 2>&1 &
pid=$!
alert=$(wait_for_window '^Plenar$' "$pid" "$work/plenar.log") || exit 1
sleep 0.5
xdotool windowraise "$alert"
sleep 0.3
import -window root "$work/attributes.png"
xdotool windowfocus --sync "$alert" 2>/dev/null || xdotool windowfocus "$alert"
sleep 0.3
xdotool key --clearmodifiers Return
sleep 0.5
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

started=$(date +%s)
open_and_focus "$plenar" "$work/files/Signs.ods" 'Signs' "$work/plenar.log" || exit 1
echo "Signs.ods took $(( $(date +%s) - started )) s to show"
xdotool key --clearmodifiers Right
xdotool type --delay 80 "=A2*2"
xdotool key --clearmodifiers Return
sleep 0.8
import -window root "$work/signs.png"
xdotool key --clearmodifiers ctrl+s
wait_for_window '^Save Document$' "$pid" "$work/plenar.log" >/dev/null || exit 1
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/Signs.plenar"
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do [ -e "$work/Signs.plenar" ] && break; sleep 0.2; done
sleep 1
focus_window "$window"
quit_with_ctrl_q "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work"
"$tools/plenar_read_workbook" "$work/Signs.plenar" > "$work/cells.txt"
# A1 keeps the formula as its text; B1 reads A2.
grep -q $'^B1\t=A2\\*2\t42$' "$work/cells.txt"
grep -q $'^A2\t21\t21$' "$work/cells.txt"
awk -F'\t' -v formula="=$(printf '%*s' 100000 '' | tr ' ' '-')1" '$1 == "A1" && $2 == formula && $3 == formula { found = 1 } END { exit !found }' "$work/cells.txt"
cut -c1-60 "$work/cells.txt"
echo "screenshots: $work/attributes.png $work/signs.png"

#!/usr/bin/env bash
# Opens a workbook of two sheets in the real Plenar under a virtual X server and shows the
# inspector's Document pane from the View menu. Types an author and a title (each with
# Return), chooses "Properties only" for the desktop search with the keyboard, then on the
# sheet tab renames the first sheet (F2) and drags it below the second; saves with Ctrl+S,
# quits with Ctrl+Q, and reads the properties and the sheet order back through the engine,
# and what the metadata importer reports of the saved package.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo python3

new_workbook "$plenar" "$work" Properties.plenar

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Properties.plenar' "$work/plenar.log" || exit 1
# View > Show Inspector, by its key letters; it opens on the Document pane.
xdotool key --clearmodifiers alt+v
sleep 0.5
xdotool key e
inspector=$(wait_for_window '^Document$' "$pid" "$work/plenar.log") || exit 1
sleep 0.8
xdotool windowfocus --sync "$inspector" 2>/dev/null || xdotool windowfocus "$inspector"
sleep 0.3
xdotool mousemove --window "$inspector" $(window_at 173 81) click 1
xdotool type --delay 40 "Ada Lovelace"
xdotool key --clearmodifiers Return
xdotool mousemove --window "$inspector" $(window_at 173 110) click 1
xdotool type --delay 40 "Household"
xdotool key --clearmodifiers Return
# The search-index pop-up by its mnemonic: the first item, then the one below it.
xdotool key --clearmodifiers alt+i
sleep 0.3
xdotool key --clearmodifiers Home
sleep 0.3
xdotool key --clearmodifiers Down
sleep 0.5
import -window root "$work/info-tab.png"
xdotool mousemove --window "$inspector" $(window_at 85 48) click 1
sleep 0.6
# Rows of 18 pixels from 96: rename the first with F2.
xdotool mousemove --window "$inspector" $(window_at 60 96) click 1
sleep 0.3
xdotool key --clearmodifiers F2
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 "Costs"
xdotool key --clearmodifiers Return
sleep 0.5
# Choosing the second row shows its sheet in the document window.
xdotool mousemove --window "$inspector" $(window_at 60 114) click 1
sleep 0.8
import -window root "$work/sheets-chosen.png"
# The first row dragged below the second, in small steps as a hand moves.
xdotool mousemove --window "$inspector" $(window_at 60 96)
sleep 0.3
xdotool mousedown 1
sleep 0.5
for y in 98 101 104 108 112 116 119 121 122; do
  xdotool mousemove --window "$inspector" 62 "$y"
  sleep 0.1
done
sleep 0.3
import -window root "$work/sheets-dragging.png"
xdotool mouseup 1
sleep 0.8
import -window root "$work/sheets-dragged.png"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
"$tools/plenar_read_workbook" "$book" properties > "$work/properties.txt"
echo "properties:"; cat "$work/properties.txt"
printf 'author\tAda Lovelace\ntitle\tHousehold\nkeywords\t\ncomments\t\nspotlight\t1\nsheets\tNotes,Costs\n' > "$work/expected.txt"
diff "$work/expected.txt" "$work/properties.txt"
# Saved for properties only: the metadata importer reports the author and the title but
# none of the cells' text.
host="$tools/../lib/importer/plenar-importer-host"
"$host" "$book" > "$work/indexed.json"
echo "indexed:"; cat "$work/indexed.json"
python3 - "$work/indexed.json" <<'CHECK'
import json, sys
attributes = json.load(open(sys.argv[1]))["attributes"]
assert attributes == {"kMDItemTextContent": "", "kMDItemAuthors": ["Ada Lovelace"], "kMDItemTitle": "Household"}, attributes
CHECK
echo "screenshots: $work/info-tab.png $work/sheets-chosen.png $work/sheets-dragged.png"

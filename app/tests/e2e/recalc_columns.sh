#!/usr/bin/env bash
# Formula columns opened from a package in the real Plenar under a virtual X server: a table of
# 2,000 rows whose columns F (=A2*2+C2), I (=E2+1) and J (=A2*3) each share one formula; 1000
# is typed over A2 and 41 over E3 with real keys, F9 recalculates the whole sheet, and the
# screenshots show the readers following. Saved with Ctrl+S and read back through the engine,
# every row's formulas hold their values, the edited rows' too.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"
rows=2000

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo python3

new_workbook "$plenar" "$work" Columns.plenar long "$rows"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Columns.plenar' "$work/plenar.log" || exit 1
import -window root "$work/opened.png"
xdotool key --delay 80 ctrl+Home Down
xdotool type --delay 80 "1000"
xdotool key --delay 80 Return Right Right Right Right
xdotool type --delay 80 "41"
xdotool key --delay 80 Return
sleep 0.8
import -window root "$work/typed.png"
xdotool key --clearmodifiers F9
sleep 1.5
# The recalculation's progress window has gone.
refocus
import -window root "$work/recalculated.png"
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"

"$tools/plenar_read_workbook" "$book" > "$work/cells.txt"
python3 - "$work/cells.txt" "$rows" <<'PY'
import sys
rows = int(sys.argv[2])
cells = {}
for line in open(sys.argv[1], encoding="utf-8"):
    parts = line.rstrip("\n").split("\t")
    if len(parts) >= 3:
        cells[parts[0]] = (parts[1], parts[2])
def content(name):
    return cells.get(name, ("", ""))[0]
def value(name):
    return cells.get(name, ("", ""))[1]
errors = []
if value("A2") != "1000" or value("E3") != "41":
    errors.append("the typed numbers are not there: A2 %r, E3 %r" % (value("A2"), value("E3")))
for r in range(2, rows + 2):
    a, c, e = float(value("A%d" % r)), float(value("C%d" % r)), float(value("E%d" % r))
    expected = {"F": ("=A%d*2+C%d" % (r, r), 2 * a + c), "I": ("=E%d+1" % r, e + 1), "J": ("=A%d*3" % r, 3 * a)}
    for column, (formula, number) in expected.items():
        name = "%s%d" % (column, r)
        if content(name) != formula or value(name) != "%g" % number:
            errors.append("%s holds %r = %r, not %s = %g" % (name, content(name), value(name), formula, number))
    if errors:
        break
if value("K2") != "2000":
    errors.append("K2 (=A2*2) is %r, not 2000" % value("K2"))
if errors:
    print("\n".join(errors))
    sys.exit(1)
print("every formula of the %d rows holds its value after the edits and the recalculation" % rows)
PY
echo "screenshots: $work/opened.png $work/typed.png $work/recalculated.png"

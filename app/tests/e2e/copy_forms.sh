#!/usr/bin/env bash
# Types two cells into an empty workbook in the real Plenar under a virtual X server, selects
# them with Shift and an arrow, opens Edit > Copy Special with its mnemonics, chooses the
# LaTeX text and copies with Return; a second program reads every form off the clipboard.
# Takes screenshots of the dialog and of the sheet, saves with Ctrl+S and quits with Ctrl+Q.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo xclip pdfinfo identify

new_workbook "$plenar" "$work" Forms.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Forms.plenar' "$work/plenar.log" || exit 1
# Tab ends each input and moves right (an arrow would move the caret while typing).
xdotool type --delay 80 'ab_c $ 50%'; xdotool key --delay 80 Tab
xdotool type --delay 80 "42"; xdotool key --delay 80 Tab
xdotool key --delay 80 Left shift+Left
sleep 0.3
xdotool key --clearmodifiers alt+e
sleep 0.5
xdotool key y
dialog=$(wait_for_window 'Copy Special' "$pid" "$work/plenar.log") || exit 1
focus_window "$dialog"
xdotool key --clearmodifiers alt+l
sleep 0.3
import -window root "$work/dialog.png"
clear_clipboard
xdotool key Return
wait_for_clipboard text/x-tex "$work/plenar.log" || exit 1
for target in TARGETS text/plain text/x-tex text/html application/pdf application/postscript image/tiff; do
  xclip -selection clipboard -o -t "$target" > "$work/clip-$(echo "$target" | tr '/' '_').out" 2>>"$work/xclip.err" || true
done
import -window root "$work/sheet.png"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"

echo "clipboard targets:"; cat "$work/clip-TARGETS.out"
for target in text/plain text/x-tex text/html application/pdf application/postscript image/tiff; do
  grep -qx "$target" "$work/clip-TARGETS.out"
done
latex=$'\\begin{tabular}{ll}\nab\\_c \\$ 50\\% & 42 \\\\\n\\end{tabular}'
printf '%s' "$latex" | cmp - "$work/clip-text_x-tex.out"
printf '%s' "$latex" | cmp - "$work/clip-text_plain.out"
grep -qE '<td align="left" valign="bottom"( bgcolor="[0-9A-F]{6}")? height="[0-9]+" width="[0-9]+">ab_c \$ 50%</td><td align="right" valign="bottom"( bgcolor="[0-9A-F]{6}")? width="[0-9]+">42</td>' "$work/clip-text_html.out"
pdfinfo "$work/clip-application_pdf.out" | grep -E '^Pages: +1$'
grep -q '^%%BoundingBox: 0 0 [0-9]* [0-9]*' "$work/clip-application_postscript.out"
identify "$work/clip-image_tiff.out" | grep -q 'TIFF'
echo "screenshots: $work/dialog.png $work/sheet.png"

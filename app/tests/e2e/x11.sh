# Shared steps of the scripts that drive the real Plenar under the virtual X server; sourced.

# On a loaded machine the server may still be starting when a drive script runs. Once it
# answers, the grid's place in a window follows its resolution (measure_screen).
wait_for_display() {
  for _ in $(seq 1 100); do
    if xdpyinfo >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  measure_screen
}

# Ctrl+Q in the focused window must end the program cleanly. Arguments: pid, log file.
quit_with_ctrl_q() {
  local pid="$1" log="$2" status
  xdotool key --clearmodifiers ctrl+q
  for _ in $(seq 1 150); do
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "Plenar did not quit after Ctrl+Q"; cat "$log"; kill -9 "$pid"; return 1
  fi
  wait "$pid"
  status=$?
  if [ "$status" -ne 0 ]; then echo "Plenar ended with status $status"; cat "$log"; return 1; fi
}

# Ctrl+S, time for the package to be written, then Ctrl+Q as above. Arguments: pid, log file.
save_and_quit() {
  xdotool key --clearmodifiers ctrl+s
  sleep 1.5
  quit_with_ctrl_q "$1" "$2"
}

# Prints the first visible window whose name matches the pattern, once it appears; fails
# when the program ends first or no such window comes. Arguments: pattern, pid, log file.
wait_for_window() {
  local pattern="$1" pid="$2" log="$3" window=""
  for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then echo "$window"; return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then echo "Plenar ended early" >&2; cat "$log" >&2; return 1; fi
    sleep 0.2
  done
  echo "no window $pattern appeared" >&2; cat "$log" >&2; kill "$pid"; return 1
}

# Runs the check every 0.2 s until it succeeds; fails, showing the log, when the program ends
# first or after the tries. Arguments: pid, log file, tries, then the check and its arguments.
poll_until() {
  local pid="$1" log="$2" tries="$3"; shift 3
  for _ in $(seq 1 "$tries"); do
    if "$@"; then return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then echo "Plenar ended early" >&2; cat "$log" >&2; return 1; fi
    sleep 0.2
  done
  cat "$log" >&2; return 1
}

title_matches() { xdotool getwindowname "$window" 2>/dev/null | grep -qE "$1"; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
no_window() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# Waits until the window in $window bears a name matching the pattern: the document window
# names an edited document with a "*", so a command's change or a save shows there once the
# program has handled it, however long that takes on a loaded machine. Fails after two
# minutes or when the program ends. Arguments: pattern, pid, log file.
wait_for_title() {
  poll_until "$2" "$3" 600 title_matches "$1" && return 0
  echo "the window is named \"$(xdotool getwindowname "$window" 2>/dev/null)\", never $1" >&2; return 1
}

# Waits until the window has the keyboard: a dialog that is shown but not yet active loses
# the keys sent to it (its document window, blocked behind it, drops them). Arguments: the
# window, pid, log file.
wait_for_focus() {
  poll_until "$2" "$3" 300 has_focus "$1" && return 0
  echo "window $1 never had the keyboard (it went to $(xdotool getwindowfocus 2>/dev/null))" >&2; return 1
}

# Waits until no visible window matches the pattern (a dialog the program has closed).
# Arguments: pattern, pid, log file.
wait_for_window_gone() {
  poll_until "$2" "$3" 600 no_window "$1" && return 0
  echo "the window $1 stayed open" >&2; return 1
}

# Empties the clipboard (xclip holds an empty text until another program takes it), so that
# what a copy puts there can be waited for and an earlier copy is never read in its place.
clear_clipboard() {
  xclip -selection clipboard -i /dev/null >/dev/null 2>&1
}

# Waits until the clipboard offers the type: a copy that renders several forms takes seconds
# on a loaded machine. Fails after a minute. Arguments: the type, the log file.
wait_for_clipboard() {
  local target="$1" log="$2"
  for _ in $(seq 1 300); do
    if xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -qxF "$target"; then return 0; fi
    sleep 0.2
  done
  echo "the clipboard never offered $target" >&2; cat "$log" >&2; return 1
}

# Puts the keysyms on free keys of the keymap for the rest of the session, so that xdotool
# types them as keys the keymap has. Otherwise it remaps a spare key for each such character
# and undoes that at once: a program that reads the key after the undo, as happens on a
# loaded machine, gets no character. Arguments: keysym names (udiaeresis, EuroSign, ...).
map_keysyms() {
  local free keysym i=0
  free=($(xmodmap -pke | awk 'NF == 3 {print $2}'))
  if [ "${#free[@]}" -le "$#" ]; then echo "only ${#free[@]} free keys for $# keysyms" >&2; return 1; fi
  for keysym in "$@"; do
    xmodmap -e "keycode ${free[i]} = $keysym" || return 1
    i=$((i + 1))
  done
}

# Gives a window that has just appeared the keyboard. Argument: the window.
focus_window() {
  sleep 1
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.3
}

# Gives the document window (window) the keyboard again once a dialog has gone.
refocus() {
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.3
}

# Starts Plenar on a workbook (none: an untitled one) and gives its window the keyboard; sets
# pid and window. Arguments: the Plenar executable, the workbook or "", the window name
# pattern, the log file.
open_and_focus() {
  local plenar="$1" book="$2" pattern="$3" log="$4"
  if [ -n "$book" ]; then "$plenar" "$book" >"$log" 2>&1 & else "$plenar" >"$log" 2>&1 & fi
  pid=$!
  window=$(wait_for_window "$pattern" "$pid" "$log") || return 1
  focus_window "$window"
}

# File > Export from the document window: Ctrl+E, the format's mnemonic in the dialog,
# Export..., then the file name typed into the save panel; waits for the file. Uses the
# drive script's window and pid. Arguments: the mnemonic, the file, the log file, and a
# screenshot of the dialog to take (none when empty).
export_through_dialog() {
  local mnemonic="$1" target="$2" log="$3" shot="${4:-}"
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.3
  xdotool key --clearmodifiers ctrl+e
  wait_for_window '^Export$' "$pid" "$log" >/dev/null || return 1
  sleep 0.8
  xdotool key --clearmodifiers "alt+$mnemonic"
  sleep 0.3
  if [ -n "$shot" ]; then import -window root "$shot"; fi
  xdotool key --clearmodifiers Return
  sleep 1.5
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$target"
  xdotool key --clearmodifiers Return
  for _ in $(seq 1 150); do
    if [ -s "$target" ]; then return 0; fi
    sleep 0.2
  done
  echo "no export at $target"; cat "$log"; return 1
}

# File > Save As from the document window: Ctrl+Shift+S, the path typed into the save panel,
# then a while for the window to take the file's name. Uses the drive script's pid.
# Arguments: the path, the log file.
save_as_through_panel() {
  local target="$1" log="$2" name
  name="$(basename "$target")"
  xdotool key --clearmodifiers ctrl+shift+s
  wait_for_window '^Save Document$' "$pid" "$log" >/dev/null || return 1
  sleep 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$target"
  xdotool key --clearmodifiers Return
  for _ in $(seq 1 100); do
    if xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; then break; fi
    sleep 0.2
  done
}

# View > Show Inspector from the document window, then the pane of that place in the row of
# pane buttons (34 pixels of 96 dpi each, counted from 0); prints the panel's window. Uses
# the drive script's pid. Arguments: the pane's place, the log file.
open_inspector_pane() {
  local place="$1" log="$2" inspector
  xdotool key --clearmodifiers alt+v
  sleep 0.5
  xdotool key e
  inspector=$(wait_for_window '^Document$' "$pid" "$log") || return 1
  sleep 0.5
  xdotool mousemove --window "$inspector" "$(window_pixels $((34 * place + 17)))" "$(window_pixels 14)" click 1
  sleep 0.8
  echo "$inspector"
}

# Insert > Image... from the document window, the picture's path typed into the file dialog,
# and the keyboard back to the document window, where the picture comes in selected. Uses
# the drive script's window and pid. Arguments: the picture, the log file, and a screenshot
# of the dialog to take (none when empty).
insert_image_through_dialog() {
  local picture="$1" log="$2" shot="${3:-}"
  xdotool key --clearmodifiers alt+i
  sleep 0.6
  xdotool key --delay 100 i
  wait_for_window '^Insert Image$' "$pid" "$log" >/dev/null || return 1
  sleep 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$picture"
  sleep 0.3
  if [ -n "$shot" ]; then import -window root "$shot"; fi
  xdotool key --clearmodifiers Return
  sleep 1.5
  refocus
}

# Where the grid of a new document window lies. Qt lays a window out in pixels of 96 dpi and
# shows each of them DPR device pixels wide (DPR: the screen's resolution over 96; 1 on the
# 96-dpi screen xvfb.sh makes); the sheet draws a point as 96/72 of those pixels. Positions
# are worked out from the sheet's points in those pixels, then scaled to the window's.
# Above the column header: the menus, the toolbar with its labels and the formula bar, then
# the separator line at GRID_CHROME_PX, in pixels at 96 dpi.
GRID_CHROME_PX=101
# The column header is 15 points high, the row header 40 points wide (unless a row's name
# needs more); a new document's columns are 75 points wide and its rows 14 points high (its
# 11-point font).
GRID_LEFT_PX=54
GRID_TOP_PX=122
COLUMN_WIDTH=75
ROW_HEIGHT=14
DPR=1
GRID_CHROME=$GRID_CHROME_PX
GRID_TOP=$GRID_TOP_PX

# The screen's resolution as Qt reads it: the X resource Xft.dpi, else 96.
screen_dpi() {
  local dpi
  dpi=$(xrdb -query 2>/dev/null | awk '$1 == "Xft.dpi:" { print int($2); exit }')
  echo "${dpi:-96}"
}

# Pixels of 96 dpi in the window's pixels. Argument: the length.
window_pixels() {
  awk -v v="$1" -v r="$DPR" 'BEGIN { printf "%d\n", int(v * r + 0.5) }'
}

# A point of a window laid out in pixels of 96 dpi (a dialog's or a panel's control), in the
# window's pixels. Arguments: x and y.
window_at() {
  echo "$(window_pixels "$1") $(window_pixels "$2")"
}

# Sets DPR, and GRID_CHROME and GRID_TOP (the separator above the column header and the top
# of the cells) in window pixels, for the display in use.
measure_screen() {
  DPR=$(awk -v d="$(screen_dpi)" 'BEGIN { print d / 96 }')
  GRID_CHROME=$(window_pixels "$GRID_CHROME_PX")
  GRID_TOP=$(window_pixels "$GRID_TOP_PX")
}

# A point of the first pane's sheet, in points from A1's top left corner, in window pixels
# (the pane not scrolled, nothing zoomed). Arguments: x and y in points.
grid_at() {
  awk -v x="$1" -v y="$2" -v r="$DPR" -v left="$GRID_LEFT_PX" -v top="$GRID_TOP_PX" \
    'BEGIN { s = 96 / 72; printf "%d %d\n", int((left + x * s) * r + 0.5), int((top + y * s) * r + 0.5) }'
}

# The centre of a cell of a new document window's first pane, in window pixels.
# Arguments: column and row, counted from 0.
grid_cell_centre() {
  grid_at "$(awk -v c="$1" -v w="$COLUMN_WIDTH" 'BEGIN { print (c + 0.5) * w }')" \
          "$(awk -v r="$2" -v h="$ROW_HEIGHT" 'BEGIN { print (r + 0.5) * h }')"
}

# Moves the pointer to the centre of a cell of the window in $window. Arguments: column and
# row, counted from 0.
mouse_to_cell() {
  xdotool mousemove --window "$window" $(grid_cell_centre "$1" "$2")
}

# The centre of a column's header cell just above the grid. Argument: the column from 0.
grid_column_header_centre() {
  grid_at "$(awk -v c="$1" -v w="$COLUMN_WIDTH" 'BEGIN { print (c + 0.5) * w }')" -7.5
}

# The edge after a column in the column header, where a press resizes it and a double
# click fits it: the grid line half a point before the next column. Argument: the column.
grid_column_edge() {
  grid_at "$(awk -v c="$1" -v w="$COLUMN_WIDTH" 'BEGIN { print (c + 1) * w - 0.5 }')" -7.5
}

# For the outer scripts: a missing tool skips the test (exit 77, which ctest reports).
require_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (scripts/setup.sh installs it)"
      exit 77
    fi
  done
}

# Sets `shared` to the folder of the shared test data: PLENAR_SHARED_DIR of the environment,
# else the folder the build was given. A run without one of the named files skips, saying why.
require_shared_data() {
  local folder="${PLENAR_SHARED_DIR:-$1}"; shift
  for relative in "$@"; do
    if [ ! -f "$folder/$relative" ]; then
      echo "SKIPPED: the shared test data is absent (no $folder/$relative); set PLENAR_SHARED_DIR to the folder that holds data/ to run this test"
      exit 77
    fi
  done
  shared="$folder"
}

# A fresh work folder with its own home, configuration and state; further folders inside it
# may be named.
prepare_work() {
  local work="$1"; shift
  rm -rf "$work"
  mkdir -p "$work/home" "$work/config" "$work/state"
  for folder in "$@"; do mkdir -p "$work/$folder"; done
}

# From here on the program runs in the work folder's home, on the virtual X server.
use_work_environment() {
  local work="$1" here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
  export E2E="$here"
  unset QT_QPA_PLATFORM
}

# For the outer scripts: a fresh work folder holding a new workbook made by the engine's tool;
# sets tools and book. Arguments: the Plenar executable, the work folder, the workbook's file
# name, then what plenar_make_workbook is told to put in it.
new_workbook() {
  local plenar="$1" work="$2" name="$3"; shift 3
  tools="$(dirname "$plenar")"
  prepare_work "$work"
  book="$work/$name"
  "$tools/plenar_make_workbook" "$book" "$@"
}

# For the outer scripts: runs "$work/drive.sh" under a fresh virtual X server (of the size in
# $screen when set) with the work folder's own environment. Arguments: the work folder, then
# the drive script's arguments.
run_drive() {
  local work="$1" scripts; shift
  scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../scripts" && pwd)"
  use_work_environment "$work"
  bash "$scripts/xvfb.sh" "${screen:-1280x800x24}" bash "$work/drive.sh" "$@"
}

# For the outer scripts: the program's own diagnostics (import warnings, internal errors, load
# errors, a save put back) go through its channel ("plenar: ..."), quiet unless PLENAR_LOG asks.
# Arguments: the program's logs.
expect_quiet_log() {
  if grep -E '^(warning:|Exception|TODO|Error during load|TSSaver:)' "$@"; then
    echo "the program wrote its diagnostics to the standard error unasked"; return 1
  fi
}

# For the outer scripts: the saved workbook read back through the engine must hold exactly
# the expected lines (name, content and value, tab-separated, "\t" and "\n" written out), in
# the order the tool lists them. Arguments: the workbook, the work folder, the lines.
expect_cells() {
  local book="$1" work="$2" expected="$3"
  "$tools/plenar_read_workbook" "$book" > "$work/cells.txt"
  echo "cells:"; cat "$work/cells.txt"
  printf '%b' "$expected" > "$work/expected.txt"
  diff "$work/expected.txt" "$work/cells.txt"
}

#!/usr/bin/env bash
# The real Plenar under a virtual X server: a first run opens a workbook named on the command
# line and quits, which notes it in the desktop's recently-used list (read back with GLib's
# own reader); a second run without a file opens it again
# through File > Open Recent with real key events, types 7 into A1, saves and quits. The
# package read back through the engine holds the 7.
# Arguments: the Plenar executable, a work folder.
set -euo pipefail
plenar="$1"
work="$2"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo

new_workbook "$plenar" "$work" Recent.plenar empty

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -uo pipefail
source "$E2E/x11.sh"
plenar="$1"; work="$2"; book="$3"
wait_for_display
open_and_focus "$plenar" "$book" 'Recent.plenar' "$work/first.log" || exit 1
quit_with_ctrl_q "$pid" "$work/first.log" || exit 1

open_and_focus "$plenar" "" 'Untitled' "$work/plenar.log" || exit 1
xdotool key --clearmodifiers alt+f
sleep 0.6
xdotool key --clearmodifiers t
sleep 0.8
import -window root "$work/recent-menu.png"
xdotool key --clearmodifiers Return
opened=$(wait_for_window 'Recent.plenar' "$pid" "$work/plenar.log") || { import -window root "$work/failed.png"; exit 1; }
focus_window "$opened"
xdotool type --delay 80 "7"
xdotool key --delay 80 Return
sleep 0.5
save_and_quit "$pid" "$work/plenar.log" || exit 1
DRIVE

run_drive "$work" "$plenar" "$work" "$book"
list="$work/home/.local/share/recently-used.xbel"
echo "recently used:"; cat "$list"
# GLib's own reader, the one the desktop's file chooser and recent-files lists use.
python3 - "$list" "$book" <<'PY'
import ctypes, ctypes.util, sys
glib = ctypes.CDLL(ctypes.util.find_library("glib-2.0") or "libglib-2.0.so.0")
glib.g_bookmark_file_new.restype = ctypes.c_void_p
glib.g_bookmark_file_load_from_file.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
glib.g_bookmark_file_has_application.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p]
glib.g_bookmark_file_get_mime_type.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
glib.g_bookmark_file_get_mime_type.restype = ctypes.c_char_p
glib.g_bookmark_file_get_application_info.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p,
                                                      ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint), ctypes.c_void_p, ctypes.c_void_p]
glib.g_filename_to_uri.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p]
glib.g_filename_to_uri.restype = ctypes.c_char_p
bookmarks = glib.g_bookmark_file_new()
if not glib.g_bookmark_file_load_from_file(bookmarks, sys.argv[1].encode(), None):
    sys.exit("GLib does not read the list")
uri = glib.g_filename_to_uri(sys.argv[2].encode(), None, None)
count = ctypes.c_uint(0)
used = glib.g_bookmark_file_has_application(bookmarks, uri, b"Plenar", None)
mime = glib.g_bookmark_file_get_mime_type(bookmarks, uri, None)
glib.g_bookmark_file_get_application_info(bookmarks, uri, b"Plenar", None, ctypes.byref(count), None, None)
print("GLib reads: Plenar %s, type %s, used %d times" % ("listed" if used else "missing", mime, count.value))
if not used or mime != b"application/x-plenar" or count.value < 2:
    sys.exit("the list does not read as expected")
PY
expect_cells "$book" "$work" 'A1\t7\t7\n'
echo "screenshot: $work/recent-menu.png"

#!/usr/bin/env bash
# Asks the real Plenar for its help and its version where no display exists: both are
# answered on standard output and the program ends with status 0 before it looks for one.
# Started for a window without a display, it says that it needs a graphical session.
# Arguments: the Plenar executable, a work folder.
set -uo pipefail
plenar="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
here="$(cd "$(dirname "$0")" && pwd)"
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The display's platform is asked for by name, as on a desktop, but there is no display.
no_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$plenar" "$@"
}

failed=0
check() {
  local what="$1" pattern="$2"; shift 2
  local status
  no_display "$@" > "$work/out.txt" 2> "$work/err.txt"
  status=$?
  echo "$what: status $status"; cat "$work/out.txt"
  if [ "$status" -ne 0 ]; then echo "FAILED: $what ended with $status"; cat "$work/err.txt"; failed=1; return; fi
  if ! grep -Eq -- "$pattern" "$work/out.txt"; then echo "FAILED: $what printed no $pattern"; failed=1; fi
}

check "--help" "Usage: .*Plenar.*\[files\.\.\.\]" --help
check "-h" "--version" -h
check "--version" "^Plenar [0-9]+\.[0-9]+" --version
check "-v with a file named" "^Plenar [0-9]+\.[0-9]+" -v Book.plenar

# Without a display the program says that it needs a graphical session and ends with status 1,
# whether the display's platform is left to Qt or named.
needs_session() {
  local what="$1"; shift
  local status
  env "$@" > "$work/out.txt" 2> "$work/err.txt"
  status=$?
  echo "$what: status $status"; cat "$work/err.txt"
  if [ "$status" -ne 1 ]; then echo "FAILED: $what ended with $status, not 1"; failed=1; fi
  if ! grep -q "needs a graphical session" "$work/err.txt"; then echo "FAILED: $what did not say that it needs a graphical session"; failed=1; fi
  if grep -q "Reinstalling" "$work/err.txt"; then echo "FAILED: $what printed Qt's advice to reinstall"; failed=1; fi
}
needs_session "no display" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$plenar" Book.plenar
needs_session "no display, xcb named" -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$plenar"
needs_session "no display, -platform wayland" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$plenar" -platform wayland
exit "$failed"

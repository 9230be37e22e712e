#!/usr/bin/env bash
# The real Plenar read by an accessibility client over the AT-SPI bus under a virtual X
# server: the sheet is a table, and real arrow keys give one focus event per cursor move and
# none when Shift+arrow grows the range around a cursor that stays.
# Arguments: the Plenar executable, a work folder. Exits 77 (skipped) only when the tools
# or the bus are missing.
set -uo pipefail
plenar="$1"
work="$2"
python=/usr/bin/python3
for tool in Xvfb xauth xdotool xdpyinfo dbus-run-session "$python"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: python3-pyatspi is not installed (scripts/setup.sh installs it)"
  exit 77
fi
tools="$(dirname "$plenar")"
rm -rf "$work"
mkdir -p "$work/home" "$work/config" "$work/state"
book="$work/Access.plenar"
"$tools/plenar_make_workbook" "$book" empty || exit 1
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM
exec bash "$(cd "$(dirname "$0")/../../.." && pwd)/scripts/xvfb.sh" 1280x800x24 dbus-run-session -- \
  "$python" "$(cd "$(dirname "$0")" && pwd)/accessibility_client.py" "$plenar" "$book" "$work"

#!/usr/bin/env bash
# Reads the probe's grid through the AT-SPI bus under Xvfb. Exits 77 (skipped) only when
# the tools or the bus are not there.
set -uo pipefail
probe=$1
here=$(cd "$(dirname "$0")" && pwd)
# The client library belongs to the system's Python.
python=/usr/bin/python3
for tool in Xvfb xauth dbus-run-session "$python"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: python3-pyatspi is not installed (scripts/setup.sh installs it)"
  exit 77
fi
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0
# Qt's bus libraries keep some allocations to the end of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0
exec bash "$here/../../../../scripts/xvfb.sh" 1024x768x24 dbus-run-session -- "$python" "$here/grid_table_test.py" "$probe"

#!/usr/bin/env bash
# Runs a command under a virtual X server of its own. The server chooses a free display
# itself and reports it (-displayfd), so tests started side by side never race for the
# same display number, as "xvfb-run -a" does.
# Usage: xvfb.sh WIDTHxHEIGHTxDEPTH command [arguments...]
set -uo pipefail
screen="$1"; shift
dir="$(mktemp -d)"
export XAUTHORITY="$dir/Xauthority"
: > "$XAUTHORITY"
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
# The server takes every cookie of its file whatever display it is filed under; the client's
# entry for the real display follows once the server has named it.
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$XAUTHORITY" 3>"$dir/display" 2>"$dir/server.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 1 400); do
  if [ -s "$dir/display" ] && grep -q . "$dir/display"; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.05
done
number="$(head -n 1 "$dir/display" 2>/dev/null | tr -d '[:space:]')"
if [ -z "$number" ]; then
  echo "the virtual X server did not start" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
export DISPLAY=":$number"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
"$@"
status=$?
if [ "$status" -ne 0 ]; then
  if kill -0 "$server" 2>/dev/null; then state="still running"; else state="gone"; fi
  echo "virtual X server on $DISPLAY: $state; its log:" >&2
  cat "$dir/server.log" >&2
fi
exit "$status"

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
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  [ -n "$server" ] && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# A server that reports a display no client can reach (one started beside it in the same
# instant) is replaced by a new one.
start_server() {
  : > "$dir/display"
  # -noreset: a probe or xdotool that disconnects before the program connects would otherwise
  # make the server reset, and a client connecting meanwhile would be turned away. -dpi 96:
  # the screen's size in millimetres, and so its resolution, is the same whatever its pixels.
  Xvfb -displayfd 3 -screen 0 "$screen" -dpi 96 -nolisten tcp -noreset -auth "$XAUTHORITY" 3>"$dir/display" 2>"$dir/server.log" &
  server=$!
  for _ in $(seq 1 400); do
    if [ -s "$dir/display" ] && grep -q . "$dir/display"; then break; fi
    if ! kill -0 "$server" 2>/dev/null; then break; fi
    sleep 0.05
  done
  number="$(head -n 1 "$dir/display" 2>/dev/null | tr -d '[:space:]')"
  [ -n "$number" ] || return 1
  export DISPLAY=":$number"
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
  for _ in $(seq 1 60); do
    if xdpyinfo >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  return 1
}
started=""
for attempt in 1 2 3; do
  if start_server; then started=yes; break; fi
  echo "the virtual X server (attempt $attempt) could not be reached; its log:" >&2
  cat "$dir/server.log" >&2
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=""
done
if [ -z "$started" ]; then
  echo "the virtual X server did not start" >&2
  exit 1
fi
"$@"
status=$?
if [ "$status" -ne 0 ]; then
  if kill -0 "$server" 2>/dev/null; then state="still running"; else state="gone"; fi
  echo "virtual X server on $DISPLAY: $state; its log:" >&2
  cat "$dir/server.log" >&2
fi
exit "$status"

# Shared steps of the scripts that drive the real Plenar under the virtual X server; sourced.

# On a loaded machine the server may still be starting when a drive script runs.
wait_for_display() {
  for _ in $(seq 1 100); do
    if xdpyinfo >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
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

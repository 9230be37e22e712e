#!/usr/bin/env bash
# A random session at the real Plenar under a virtual X server: typing into cells (numbers,
# texts, formulas, dates), moves, every enabled menu item, dialogs answered at random, undo
# and redo bursts, sheets added and deleted, saves into a package and quit-and-reopen, clicks
# and drags on the grid and its headers. Each action is logged with its number; the same seed
# draws the same actions. It fails on a crash, a hang or any sanitizer report.
#
# ctest runs a short session with a fixed seed. The long one, on the sanitizer build:
#   app/tests/e2e/random_session.sh build/test/app/Plenar /tmp/random-1 SEED 1800
# (several seeds, e.g. 1 to 6 for 300 s each). A failure names the seed and the action number;
# replay it with the same seed and PLENAR_RANDOM_ACTIONS=N to stop after action N.
# The work folder keeps actions.log, the program's output (plenar-N.log), failed.png and,
# for a hang, stacks.txt, and last.png at the end. PLENAR_RANDOM_HANG sets the seconds that count as a hang (40).
# Arguments: the Plenar executable, a work folder, the seed (1), the duration in seconds (60).
set -euo pipefail
plenar="$1"
work="$2"
seed="${3:-1}"
seconds="${4:-60}"

source "$(dirname "$0")/x11.sh"
require_tools Xvfb xauth xdotool import xdpyinfo python3

prepare_work "$work"
use_work_environment "$work"
scripts="$(cd "$(dirname "$0")/../../../scripts" && pwd)"
bash "$scripts/xvfb.sh" 1280x1024x24 python3 "$E2E/random_session.py" "$plenar" "$work" "$seed" "$seconds" \
  --actions "${PLENAR_RANDOM_ACTIONS:-0}"

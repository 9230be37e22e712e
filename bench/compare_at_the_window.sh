#!/usr/bin/env bash
# Times everyday commands at the real window of Plenar and of LibreOffice Calc, under a
# virtual X server, on a 10-column table (numbers, texts, two formula columns and a running
# total) of 10,000 and 100,000 rows: the seconds from the command's key to the last repaint,
# found by polling the screen's pixels until they keep still. Prints each program's times,
# the ratio Plenar / LibreOffice on each size, and each program's ratio between the sizes.
# Without LibreOffice (soffice on PATH) it says so and prints Plenar's figures alone.
#
#   bench/compare_at_the_window.sh [BUILD_DIR] [ROWS...]
#
# BUILD_DIR holds the Plenar program (default build/release); ROWS the table sizes (default
# 10000 100000). CPUS (default 0-3) are the processors both programs run on; QUIET (default
# 2000) the milliseconds the screen must keep still after a repaint for a command to count
# as settled. Needs Xvfb, xdotool, python3 and a C compiler with the X11 headers.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -eq 0 ]] && sizes=(10000 100000)
cpus=${CPUS:-0-3}
quiet=${QUIET:-2000}
plenar=$build/app/Plenar
if [[ ! -x $plenar ]]; then
    echo "no $plenar: build the program first (target Plenar)" >&2
    exit 2
fi
for tool in Xvfb xdotool python3 cc xauth xdpyinfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is needed" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pixel poller: runs a command, then waits for the screen to change and keep still.
cat >"$work/settle.c" <<'C'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
static double now(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + t.tv_nsec / 1e9; }
static uint64_t shot(Display* d, Window root, int w, int h)
{
    XImage* image = XGetImage(d, root, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image) return 0;
    uint64_t hash = 1469598103934665603ull;
    const uint64_t* words = (const uint64_t*)image->data;
    for (size_t i = 0; i < (size_t)image->bytes_per_line * image->height / 8; ++i) hash = (hash ^ words[i]) * 1099511628211ull;
    XDestroyImage(image);
    return hash;
}
/* settle QUIET_MS TIMEOUT_S [command...]: prints the seconds from the command to the last change */
int main(int argc, char** argv)
{
    if (argc < 3) return 1;
    const double quiet = atof(argv[1]) / 1000.0, timeout = atof(argv[2]);
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    uint64_t last = shot(d, root, a.width, a.height);
    const double start = now();
    const int timed = argc > 3;
    if (timed) {
        pid_t child = fork();
        if (child == 0) { execvp(argv[3], argv + 3); _exit(127); }
        int status; waitpid(child, &status, 0);
    }
    double changedAt = start;
    int changed = 0;
    for (;;) {
        usleep(15000);
        const uint64_t h = shot(d, root, a.width, a.height);
        const double t = now();
        if (h != last) { last = h; changedAt = t; changed = 1; }
        if ((changed || !timed) && t - changedAt >= quiet) break;
        if (t - start > timeout) return 2;
    }
    if (timed) printf("%.2f\n", changedAt - start);
    return 0;
}
C
cc -O2 -o "$work/settle" "$work/settle.c" -lX11

office=$(command -v soffice || true)
if [[ -z $office ]]; then
    echo "LibreOffice is not installed (no soffice on PATH): Plenar's figures only"
else
    echo "LibreOffice: $("$office" --version 2>/dev/null | head -1)"
fi
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpus")

# The commands, in the order they run on one open table; each is "name|keys before|timed keys|keys after".
# Keys are xdotool key arguments; a "+" between words in the timed keys is a chord, a blank
# separates keys pressed one after the other.
commands_plenar=(
    "Select All, Delete|ctrl+Home ctrl+a|Delete|"
    "Undo of that||ctrl+z|ctrl+Home"
    "Fill Down of =A2*2|ctrl+Home Down Right Right Right Right Right Right Right Right Right Right alt+shift+Down|ctrl+d|ctrl+z ctrl+Home"
    "Sort the whole table|ctrl+Home ctrl+a alt+o o @Sort Tab Down|Return|ctrl+z ctrl+Home"
    "Insert > Rows at row 2|ctrl+Home Down|alt+i r|ctrl+z ctrl+Home"
    "Autofilter|ctrl+Home|alt+o a|"
)
commands_office=(
    "Select All, Delete|ctrl+Home ctrl+a|Delete|"
    "Undo of that||ctrl+z|ctrl+Home"
    "Fill Down of =A2*2|ctrl+Home Down Right Right Right Right Right Right Right Right Right Right ctrl+shift+Down|ctrl+d|ctrl+z ctrl+Home"
    "Sort the whole table|ctrl+Home ctrl+a alt+d s @Sort alt+d|Return|ctrl+z ctrl+Home"
    "Insert > Rows at row 2|ctrl+Home Down|alt+s r a|ctrl+z ctrl+Home"
    "Autofilter|ctrl+Home|ctrl+shift+l|"
)

# Presses keys; "@Title" waits for a window of that title (a dialog) before going on.
press() {
    local key
    for key in "$@"; do
        if [[ $key == @* ]]; then
            local dialog=""
            for _ in $(seq 1 100); do
                dialog=$(xdotool search --onlyvisible --name "^${key#@}\$" 2>/dev/null | head -n 1) && [[ -n $dialog ]] && break
                sleep 0.1
            done
            sleep 0.5
            # Without a window manager a dialog need not get the keyboard on its own.
            [[ -n $dialog ]] && xdotool windowfocus --sync "$dialog" 2>/dev/null || true
        else
            xdotool key --clearmodifiers "$key"
            sleep 0.15
        fi
    done
}

# One program on one table: prints "name<TAB>seconds" per command. Arguments: program kind
# (plenar or office), the table file.
run_program() {
    local kind=$1 book=$2 pid window
    local -n commands=commands_$kind
    if [[ $kind == plenar ]]; then
        "${pin[@]}" "$plenar" "$book" >"$work/$kind.log" 2>&1 &
    else
        mkdir -p "$work/profile/user"
        cat >"$work/profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
XCU
        SAL_USE_VCLPLUGIN=gen "${pin[@]}" "$office" -env:UserInstallation="file://$work/profile" --nologo --norestore \
            --calc "$book" >"$work/$kind.log" 2>&1 &
    fi
    pid=$!
    window=""
    for _ in $(seq 1 600); do
        window=$(xdotool search --onlyvisible --name "$(basename "${book%.*}")" 2>/dev/null | head -n 1 || true)
        [[ -n $window ]] && break
        sleep 0.2
    done
    if [[ -z $window ]]; then
        echo "no window of $kind" >&2
        kill "$pid" 2>/dev/null || true
        return 1
    fi
    xdotool windowsize "$window" 1200 850 2>/dev/null || true
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    "$work/settle" 3000 600 || true
    local entry name before timed after seconds
    for entry in "${commands[@]}"; do
        IFS='|' read -r name before timed after <<<"$entry"
        # shellcheck disable=SC2086
        press $before
        "$work/settle" 1500 600 || true
        # shellcheck disable=SC2086
        seconds=$("$work/settle" "$quiet" 300 bash -c "press $timed" || echo "-")
        printf '%s\t%s\n' "$name" "$seconds"
        # shellcheck disable=SC2086
        press $after
        "$work/settle" 1500 600 || true
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

export work
drive() {
    local kind
    for size in "${sizes[@]}"; do
        python3 "$here/bench/make_window_table.py" "$size" "$work/Table$size.ods"
        for kind in plenar office; do
            [[ $kind == office && -z $office ]] && continue
            cp "$work/Table$size.ods" "$work/Rows$size.ods"
            run_program "$kind" "$work/Rows$size.ods" | sed "s/^/$kind\t$size\t/" >>"$work/times"
        done
    done
}
: >"$work/times"
export here plenar office quiet
"$here/scripts/xvfb.sh" 1280x900x24 bash -c "$(declare -p sizes commands_plenar commands_office pin); $(declare -f press run_program drive); export -f press; drive"

# The table: one line per command, each program's time per size, then the ratios.
python3 - "$work/times" "${sizes[@]}" <<'PY'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
sizes = sys.argv[2:]
times = {}
names = []
for kind, size, name, seconds in rows:
    if name not in names:
        names.append(name)
    try:
        times[(kind, size, name)] = float(seconds)
    except ValueError:
        times[(kind, size, name)] = None
def cell(v):
    return "-" if v is None else "%.2f" % v
head = ["command"]
for s in sizes:
    head += ["Plenar %s" % s, "LibreOffice %s" % s, "Plenar/LO %s" % s]
if len(sizes) > 1:
    head += ["Plenar %s/%s" % (sizes[-1], sizes[0]), "LO %s/%s" % (sizes[-1], sizes[0])]
print("| " + " | ".join(head) + " |")
print("|" + "---|" * len(head))
for name in names:
    line = [name]
    for s in sizes:
        p, l = times.get(("plenar", s, name)), times.get(("office", s, name))
        line += [cell(p), cell(l), "-" if not p or not l else "%.2f" % (p / l)]
    if len(sizes) > 1:
        for kind in ("plenar", "office"):
            a, b = times.get((kind, sizes[0], name)), times.get((kind, sizes[-1], name))
            line.append("-" if not a or not b else "%.1f" % (b / a))
    print("| " + " | ".join(line) + " |")
PY

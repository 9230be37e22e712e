"""Drives the real Plenar with xdotool while listening on the AT-SPI bus for the grid's focus
events, after reading the sheet's scroll view: described by its sheet, holding the table.
Arguments: the Plenar executable, a workbook, a work folder."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../engine/views/tests/atspi"))
from atspi_client import count_focus_events, connect, fail, find_app, find_table  # noqa: E402

plenar, book, work = sys.argv[1:4]

for _ in range(100):
    if subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        break
    time.sleep(0.1)
desktop = connect()

log = open(work + "/plenar.log", "w")
program = subprocess.Popen([plenar, book], stdout=log, stderr=subprocess.STDOUT)


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "80"] + list(keys), check=True)


try:
    window = ""
    for _ in range(300):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Access.plenar"],
                               capture_output=True, text=True).stdout.split()
        if found:
            window = found[0]
            break
        if program.poll() is not None:
            fail("Plenar ended early")
        time.sleep(0.2)
    if not window:
        fail("no Plenar window appeared")
    time.sleep(1)
    subprocess.run(["xdotool", "windowfocus", "--sync", window])
    app = find_app(desktop, "Plenar")
    if app is None:
        fail("Plenar never appeared on the accessibility bus")
    table = find_table(app)
    if table is None:
        fail("no table in Plenar's tree")
    grid = table.queryTable()
    print("table: %d rows, %d columns" % (grid.nRows, grid.nColumns))
    if grid.nRows < 1 or grid.nColumns < 1:
        fail("an empty table")

    # The sheet's scroll view holds the table and is described by the sheet ("Sheet1").
    pane = table.parent
    for _ in range(4):
        if pane is None or pane.description == "Sheet1":
            break
        pane = pane.parent
    if pane is None or pane.description != "Sheet1":
        fail("no scroll view above the table is described by its sheet")
    kinds = [child.getRoleName() for child in pane]
    print("scroll view '%s': %s" % (pane.description, ", ".join(kinds)))
    if "table" not in kinds:
        fail("the scroll view does not list the sheet's table among its children")

    steps = [("Right", 1), ("shift+Right", 0), ("shift+Down", 0), ("Down", 1)]
    results, _ = count_focus_events(steps, key, 800, 900, 40000)
    subprocess.run(["import", "-window", "root", work + "/focus.png"])
    for keys, wanted, got in results:
        print("%-12s focus events: %d (want %d)" % (keys, got, wanted))
    if len(results) != 4:
        fail("only %d of 4 steps ran" % len(results))
    for keys, wanted, got in results:
        if got != wanted:
            fail("%s gave %d focus events, not %d" % (keys, got, wanted))
    key("ctrl+q")
    try:
        status = program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail("Plenar did not quit after Ctrl+Q")
    if status != 0:
        fail("Plenar ended with status %d" % status)
    print("PASS")
finally:
    if program.poll() is None:
        program.kill()

"""A screen reader's view of the sheet grid: the table, its size, and the focus events of
cursor moves. Run inside a D-Bus session under X by run_grid_table_test.sh."""

import subprocess
import sys

from atspi_client import count_focus_events, connect, fail, find_app, find_table, pyatspi

desktop = connect()
probe = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def expect_line(wanted):
    line = probe.stdout.readline().strip()
    if line != wanted:
        fail("the probe answered %r, not %r" % (line, wanted))


def send(command):
    probe.stdin.write(command + "\n")
    probe.stdin.flush()
    expect_line("ok")


try:
    expect_line("ready")
    app = find_app(desktop, "plenar-grid-probe")
    if app is None:
        fail("the probe never appeared on the accessibility bus")
    table = find_table(app)
    if table is None:
        fail("no table in the probe's tree")
    grid = table.queryTable()
    if (grid.nRows, grid.nColumns) != (100, 10):
        fail("the table has %d rows and %d columns, not 100 and 10" % (grid.nRows, grid.nColumns))
    cell = grid.getAccessibleAt(0, 1)
    if cell is None or cell.getRole() != pyatspi.ROLE_TABLE_CELL or cell.name != "hello":
        fail("cell B1 reads %r" % (cell and (cell.getRoleName(), cell.name)))

    steps = [("move 2 3", 1), ("range 2 3 5 6", 0), ("range 2 3 6 8", 0), ("move 4 4", 1)]
    results, focus_events = count_focus_events(steps, send, 500, 700, 30000)
    for command, wanted, got in results:
        print("%-16s focus events: %d (want %d)" % (command, got, wanted))
        if got != wanted:
            fail("%r gave %d focus events, not %d" % (command, got, wanted))
    if len(results) != 4:
        fail("only %d of 4 steps ran" % len(results))
    last = focus_events[-1] if focus_events else None
    if last is None or last != grid.getAccessibleAt(4, 4):
        fail("the last focus went to %r, not to cell E5" % (last and last.name,))
    print("PASS")
finally:
    try:
        probe.stdin.write("quit\n")
        probe.stdin.flush()
    except Exception:  # noqa: BLE001
        pass
    try:
        probe.wait(timeout=10)
    except subprocess.TimeoutExpired:
        probe.kill()

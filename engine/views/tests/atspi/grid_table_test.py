"""A screen reader's view of the sheet grid: the table, its size, and the focus events of
cursor moves. Run inside a D-Bus session under X by run_grid_table_test.sh."""

import subprocess
import sys
import time

SKIP = 77


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def fail(reason):
    print("FAIL: " + reason)
    sys.exit(1)


try:
    import pyatspi
    from gi.repository import GLib
except Exception as error:  # noqa: BLE001 - any import problem means no client here
    skip("the AT-SPI client library cannot load: %s" % error)

try:
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.childCount
except Exception as error:  # noqa: BLE001
    skip("the AT-SPI bus cannot start here: %s" % error)

probe = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def expect_line(wanted):
    line = probe.stdout.readline().strip()
    if line != wanted:
        fail("the probe answered %r, not %r" % (line, wanted))


def find_app(name, timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def find_table(node, depth=0):
    if node is None or depth > 12:
        return None
    if node.getRole() == pyatspi.ROLE_TABLE:
        return node
    for child in node:
        found = find_table(child, depth + 1)
        if found is not None:
            return found
    return None


focus_events = []


def on_focus(event):
    if event.detail1 == 1:
        focus_events.append(event.source)


try:
    expect_line("ready")
    app = find_app("plenar-grid-probe")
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

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    loop = GLib.MainLoop()
    steps = [("move 2 3", 1), ("range 2 3 5 6", 0), ("range 2 3 6 8", 0), ("move 4 4", 1)]
    results = []

    def run_steps():
        if not steps:
            loop.quit()
            return False
        command, wanted = steps.pop(0)
        before = len(focus_events)
        probe.stdin.write(command + "\n")
        probe.stdin.flush()
        expect_line("ok")

        def settle():
            results.append((command, wanted, len(focus_events) - before))
            GLib.idle_add(run_steps)
            return False

        GLib.timeout_add(700, settle)
        return False

    GLib.timeout_add(500, run_steps)
    GLib.timeout_add(30000, loop.quit)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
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

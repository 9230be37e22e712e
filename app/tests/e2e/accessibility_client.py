"""Drives the real Plenar with xdotool while listening on the AT-SPI bus for the grid's focus
events. Arguments: the Plenar executable, a workbook, a work folder."""

import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except Exception as error:  # noqa: BLE001
    print("SKIP: the AT-SPI client library cannot load: %s" % error)
    sys.exit(77)

plenar, book, work = sys.argv[1:4]


def fail(reason):
    print("FAIL: " + reason)
    sys.exit(1)


for _ in range(100):
    if subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        break
    time.sleep(0.1)
try:
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.childCount
except Exception as error:  # noqa: BLE001
    print("SKIP: the AT-SPI bus cannot start here: %s" % error)
    sys.exit(77)

log = open(work + "/plenar.log", "w")
program = subprocess.Popen([plenar, book], stdout=log, stderr=subprocess.STDOUT)


def find_table(node, depth=0):
    if node is None or depth > 16:
        return None
    if node.getRole() == pyatspi.ROLE_TABLE:
        return node
    for child in node:
        found = find_table(child, depth + 1)
        if found is not None:
            return found
    return None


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
    app = None
    for _ in range(75):
        app = next((a for a in desktop if a is not None and a.name == "Plenar"), None)
        if app is not None:
            break
        time.sleep(0.2)
    if app is None:
        fail("Plenar never appeared on the accessibility bus")
    table = find_table(app)
    if table is None:
        fail("no table in Plenar's tree")
    grid = table.queryTable()
    print("table: %d rows, %d columns" % (grid.nRows, grid.nColumns))
    if grid.nRows < 1 or grid.nColumns < 1:
        fail("an empty table")

    events = []
    pyatspi.Registry.registerEventListener(
        lambda e: events.append(e.source) if e.detail1 == 1 else None, "object:state-changed:focused")
    loop = GLib.MainLoop()
    steps = [(["Right"], 1), (["shift+Right"], 0), (["shift+Down"], 0), (["Down"], 1)]
    results = []

    def step():
        if not steps:
            loop.quit()
            return False
        keys, wanted = steps.pop(0)
        before = len(events)
        key(*keys)

        def settle():
            results.append((" ".join(keys), wanted, len(events) - before))
            GLib.idle_add(step)
            return False

        GLib.timeout_add(900, settle)
        return False

    GLib.timeout_add(800, step)
    GLib.timeout_add(40000, loop.quit)
    loop.run()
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

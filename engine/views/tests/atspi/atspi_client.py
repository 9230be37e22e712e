"""What the screen-reader checks share: the client library and the bus (both missing means the
check is skipped), finding an application and its table, and counting the focus events that a
series of steps causes."""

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


def connect():
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:  # noqa: BLE001
        skip("the AT-SPI bus cannot start here: %s" % error)
    return desktop


def find_app(desktop, name, timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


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


def count_focus_events(steps, act, start_ms, settle_ms, timeout_ms):
    """Runs the steps, each a label and the number of focus gains it should cause, one after
    another in a GLib loop: act(label) performs one, which then has settle_ms to be reported.
    Returns (label, wanted, got) for each step that ran, and the objects that gained focus."""
    gained = []

    def on_focus(event):
        if event.detail1 == 1:
            gained.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    loop = GLib.MainLoop()
    pending = list(steps)
    results = []

    def step():
        if not pending:
            loop.quit()
            return False
        label, wanted = pending.pop(0)
        before = len(gained)
        act(label)

        def settle():
            results.append((label, wanted, len(gained) - before))
            GLib.idle_add(step)
            return False

        GLib.timeout_add(settle_ms, settle)
        return False

    GLib.timeout_add(start_ms, step)
    GLib.timeout_add(timeout_ms, loop.quit)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    return results, gained

#!/usr/bin/env python3
"""A random session at the real Plenar's window, run by random_session.sh under a virtual X
server. Every action is drawn from a generator seeded with the given seed and logged with its
number ("#17 type '=SUM(A1:A3)' Return"), so that a run can be replayed up to the action that
failed (--actions). The session fails on a crash (the program gone without being asked to
quit), a hang (no answer to the window manager's ping, or a whole core used, for --hang
seconds) or any sanitizer report in the program's output.

Arguments: the Plenar executable, a work folder, the seed, the duration in seconds.
"""
import argparse
import ctypes
import ctypes.util
import os
import random
import select
import signal
import subprocess
import sys
import time

E2E = os.path.dirname(os.path.abspath(__file__))
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer", "ERROR: LeakSanitizer")
DOCUMENT_NAMES = ("Untitled", ".plenar")


class Failure(Exception):
    pass


class X11Ping:
    """Sends _NET_WM_PING to a window and waits for the program's reply on the root window: a
    program whose event loop is stuck does not answer, whatever the X server itself does."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        pass

    Event._fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise Failure("cannot open the X display")
        self.root = x.XDefaultRootWindow(self.display)
        self.protocols = x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        self.ping_atom = x.XInternAtom(self.display, b"_NET_WM_PING", 0)
        x.XSelectInput(self.display, self.root, (1 << 17) | (1 << 19))  # Structure- and SubstructureNotifyMask: Qt replies with the first
        self.token = 1000

    def ping(self, window, timeout):
        self.token += 1
        event = X11Ping.Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = self.protocols
        event.client.format = 32
        event.client.data[0] = self.ping_atom
        event.client.data[1] = self.token
        event.client.data[2] = window
        self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)
        deadline = time.monotonic() + timeout
        while True:
            while self.x.XPending(self.display):
                reply = X11Ping.Event()
                self.x.XNextEvent(self.display, ctypes.byref(reply))
                if (reply.type == 33 and reply.client.message_type == self.protocols
                        and reply.client.data[0] == self.ping_atom and reply.client.data[1] == self.token):
                    return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self.x.XConnectionNumber(self.display)], [], [], min(left, 0.2))


def run(*command, timeout=10):
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=timeout).stdout
    except subprocess.TimeoutExpired:
        return ""


def xdotool(*arguments):
    run("xdotool", *[str(a) for a in arguments])


def shared_step(*command):
    """One of x11.sh's shared steps (grid_at, grid_column_edge, window_at...), in window pixels."""
    script = 'source "$0"; measure_screen; "$@"'
    out = run("bash", "-c", script, os.path.join(E2E, "x11.sh"), *[str(c) for c in command])
    return [int(v) for v in out.split()]


class Session:
    def __init__(self, options):
        self.options = options
        self.rng = random.Random(options.seed)
        self.work = options.work
        self.package = os.path.join(self.work, "Random.plenar")
        self.saved = False
        self.number = 0
        self.process = None
        self.log_path = None
        self.log_offset = 0
        self.launches = 0
        self.last_quit_request = -100
        self.ping = X11Ping()
        self.actions = open(os.path.join(self.work, "actions.log"), "w")
        self.cpu = []  # (monotonic time, processor seconds) of the program

    # -- the program -------------------------------------------------------------------
    def say(self, text):
        line = "#%d %s" % (self.number, text)
        print(line, flush=True)
        self.actions.write(line + "\n")
        self.actions.flush()

    def launch(self):
        self.launches += 1
        self.log_path = os.path.join(self.work, "plenar-%d.log" % self.launches)
        self.log_offset = 0
        arguments = [self.options.plenar] + ([self.package] if self.saved else [])
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(arguments, stdout=log, stderr=subprocess.STDOUT)
        self.cpu = []
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.documents():
                time.sleep(1)
                self.focus(self.documents()[0])
                return
            self.check_alive(expected=False)
            time.sleep(0.2)
        raise Failure("no document window appeared within 60 s (%s)" % self.log_path)

    def windows(self):
        out = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name", "")
        found = []
        for line in out.split():
            name = run("xdotool", "getwindowname", line).strip()
            found.append((int(line), name))
        return found

    def documents(self):
        return [w for w, name in self.windows() if any(d in name for d in DOCUMENT_NAMES)]

    def others(self):
        return [w for w, name in self.windows() if not any(d in name for d in DOCUMENT_NAMES)]

    def focus(self, window):
        xdotool("windowfocus", "--sync", window)

    def scan_log(self):
        with open(self.log_path, errors="replace") as log:
            log.seek(self.log_offset)
            text = log.read()
            self.log_offset = log.tell()
        for report in SANITIZER_REPORTS:
            if report in text:
                raise Failure("sanitizer report in %s: %s" % (self.log_path, text[text.index(report):][:4000]))

    def check_alive(self, expected):
        status = self.process.poll()
        if status is None:
            return True
        self.scan_log()
        if status == 0 and expected:
            return False
        raise Failure("Plenar ended with status %d without being asked to quit (%s)" % (status, self.log_path))

    def processor_seconds(self):
        try:
            with open("/proc/%d/stat" % self.process.pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except OSError:
            return 0.0

    def check_responsive(self, may_quit):
        """After each action: the program still runs (or quit cleanly when the action may have
        asked it to), says nothing of the sanitizers, answers a ping and does not spin."""
        if not self.check_alive(expected=may_quit):
            self.say("the program quit cleanly; starting it again")
            self.launch()
            return
        self.scan_log()
        now = time.monotonic()
        self.cpu.append((now, self.processor_seconds()))
        self.cpu = [(t, c) for t, c in self.cpu if now - t <= self.options.hang + 5]
        first = self.cpu[0]
        if now - first[0] >= self.options.hang and self.cpu[-1][1] - first[1] >= 0.95 * (now - first[0]):
            raise Failure("hang: Plenar used a whole core for %.0f s" % (now - first[0]))
        windows = self.documents() or [w for w, _ in self.windows()]
        if not windows:
            return
        if not self.ping.ping(windows[0], self.options.hang):
            if self.check_alive(expected=may_quit):
                raise Failure("hang: no answer to a ping within %d s" % self.options.hang)

    # -- the actions -------------------------------------------------------------------
    def document(self):
        documents = self.documents()
        window = documents[self.rng.randrange(len(documents))] if documents else None
        if window:
            self.focus(window)
        return window

    def cell_text(self):
        kind = self.rng.choice(["number", "number", "text", "formula", "formula", "date"])
        if kind == "number":
            return self.rng.choice(["%d" % self.rng.randint(-1000, 100000), "%.3f" % self.rng.uniform(-1e6, 1e6),
                                    "1e308", "0", "-0.5", "12%", "$4.50", "1,234"])
        if kind == "text":
            return self.rng.choice(["Rent", "West", "Ünïcødé ✓", "  spaced  ", "'007", "a" * 300,
                                    "TRUE", "#REF!", "tab\tinside", "line"])
        if kind == "date":
            return self.rng.choice(["2024-03-15", "3/15/2024", "15 Mar 2024", "12:30", "2/30/2023", "1/1/1900"])
        return self.rng.choice(["=SUM(A1:A3)", "=A1*2", "=AVERAGE(A1:C4)", "=IF(A1>2,\"big\",\"small\")",
                                "=A1/0", "=Sheet2!A1", "=SUM(", "=NOW()", "=A1&B1", "=MAX(A:A)",
                                "=COUNT(A1:Z100)", "=B1", "=A2+A3", "=ROUND(PI(),2)", "=SUM(A1:A3)*B2"])

    def act_type(self):
        text = self.cell_text()
        end = self.rng.choice(["Return", "Tab", "Escape", "Return", "Up", "shift+Return"])
        self.say("type %r %s" % (text, end))
        self.document()
        xdotool("type", "--delay", 15, text)
        xdotool("key", "--clearmodifiers", end)

    def act_move(self):
        keys = [self.rng.choice(["Up", "Down", "Left", "Right", "Tab", "shift+Tab", "Return", "shift+Return",
                                 "Page_Down", "Page_Up", "ctrl+Home", "ctrl+End", "shift+Down", "shift+Right",
                                 "Home", "End", "Delete", "ctrl+c", "ctrl+v", "ctrl+x", "ctrl+a",
                                 "ctrl+Page_Down", "ctrl+Page_Up", "F2", "BackSpace"])
                for _ in range(self.rng.randint(1, 6))]
        self.say("keys %s" % " ".join(keys))
        self.document()
        xdotool("key", "--clearmodifiers", "--delay", 40, *keys)

    MENUS = "fevioh w".replace(" ", "")

    def act_menu(self):
        letter = self.rng.choice(self.MENUS)
        rights = self.rng.choice([0, 0, 0, 1, 2])
        downs = self.rng.randint(0, 14)
        deeper = self.rng.choice([None, None, self.rng.randint(0, 10)])
        keys = ["Right"] * rights + ["Down"] * downs + ["Return"]
        if deeper is not None:
            keys += ["Down"] * deeper + ["Return"]
        self.say("menu alt+%s %s" % (letter, " ".join(keys)))
        self.document()
        xdotool("key", "--clearmodifiers", "alt+%s" % letter)
        time.sleep(0.4)
        xdotool("key", "--delay", 60, *keys)
        time.sleep(0.8)

    def act_f10(self):
        rights = self.rng.randint(0, 6)
        downs = self.rng.randint(1, 14)
        keys = ["Right"] * rights + ["Down"] * downs + ["Return"]
        self.say("menu F10 %s" % " ".join(keys))
        self.document()
        xdotool("key", "--clearmodifiers", "F10")
        time.sleep(0.4)
        xdotool("key", "--delay", 60, *keys)
        time.sleep(0.8)

    def act_dialog(self):
        keys = [self.rng.choice(["Return", "Escape", "Tab", "space", "Tab", "Down", "alt+d"])
                for _ in range(self.rng.randint(1, 4))]
        pick = self.rng.random()
        others = self.others()
        if others:
            window = others[int(pick * len(others))]
            self.say("dialog %d keys %s" % (window, " ".join(keys)))
            self.focus(window)
        else:
            self.say("dialog (none open) keys %s" % " ".join(keys))
            self.document()
        xdotool("key", "--clearmodifiers", "--delay", 80, *keys)
        time.sleep(0.5)

    def act_undo(self):
        undos = self.rng.randint(1, 12)
        redos = self.rng.randint(0, undos)
        self.say("undo %d redo %d" % (undos, redos))
        self.document()
        xdotool("key", "--clearmodifiers", "--delay", 30, *(["ctrl+z"] * undos + ["ctrl+shift+z"] * redos))

    def act_sheet(self):
        add = self.rng.random() < 0.55
        self.say("sheet %s" % ("add (Insert > Sheet)" if add else "delete (Edit > Delete > last item)"))
        self.document()
        if add:
            xdotool("key", "--clearmodifiers", "alt+i")
            time.sleep(0.4)
            xdotool("key", "s")
        else:
            xdotool("key", "--clearmodifiers", "alt+e")
            time.sleep(0.4)
            xdotool("key", "--delay", 100, "d", "Up", "Return")
        time.sleep(0.8)

    def act_save(self):
        first = not self.saved
        self.say("save ctrl+s%s" % (" (the panel gets %s)" % self.package if first else ""))
        window = self.document()
        xdotool("key", "--clearmodifiers", "ctrl+s")
        if not first:
            time.sleep(1.5)
            return
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            panels = [w for w, name in self.windows() if "Save" in name]
            if panels:
                time.sleep(1)
                self.focus(panels[-1])
                xdotool("key", "--clearmodifiers", "ctrl+a")
                xdotool("type", "--delay", 15, self.package)
                xdotool("key", "--clearmodifiers", "Return")
                break
            time.sleep(0.3)
        else:
            self.say("no save panel came (another dialog may be open)")
        for _ in range(50):
            if os.path.exists(self.package):
                self.saved = True
                break
            time.sleep(0.3)
        if window:
            self.focus(window)

    def act_reopen(self):
        if not self.saved:
            return self.act_save()
        self.say("quit (ctrl+s, ctrl+q) and reopen %s" % self.package)
        self.quit()
        self.launch()

    def quit(self):
        """Closes what dialogs are open, saves, and quits with Ctrl+Q; a question about a
        document not saved yet is answered with Save and a name in the work folder. The
        program must end cleanly, and nothing of the sanitizers may show in its output."""
        for window in self.others():
            self.focus(window)
            xdotool("key", "--clearmodifiers", "--delay", 100, "Escape", "Escape")
        if self.saved:
            self.document()
            xdotool("key", "--clearmodifiers", "ctrl+s")
            time.sleep(1.5)
        self.document()
        xdotool("key", "--clearmodifiers", "ctrl+q")
        for attempt in range(10):
            for _ in range(50):
                if self.process.poll() is not None:
                    break
                time.sleep(0.2)
            if self.process.poll() is not None:
                break
            windows = self.windows()
            panels = [w for w, name in windows if "Save" in name]
            others = [w for w, name in windows if not any(d in name for d in DOCUMENT_NAMES)]
            if panels:
                self.focus(panels[-1])
                xdotool("key", "--clearmodifiers", "ctrl+a")
                xdotool("type", "--delay", 15, os.path.join(self.work, "Extra-%d-%d.plenar" % (self.number, attempt)))
                xdotool("key", "--clearmodifiers", "Return")
            elif others:
                self.focus(others[-1])
                xdotool("key", "--clearmodifiers", "Return")
            else:
                self.document()
                xdotool("key", "--clearmodifiers", "ctrl+q")
        status = self.process.poll()
        if status is None:
            raise Failure("Plenar did not quit after Ctrl+Q and the answers to its questions")
        self.scan_log()
        if status != 0:
            raise Failure("Plenar ended with status %d on Ctrl+Q (%s)" % (status, self.log_path))

    def grid_point(self):
        # Within the grid of a new window (about 400 by 250 points of the sheet shown).
        return self.rng.uniform(1, 380), self.rng.uniform(1, 240)

    def act_mouse(self):
        kind = self.rng.choice(["click", "click", "drag", "column", "row", "edge", "double", "right", "shift"])
        x, y = self.grid_point()
        x2, y2 = self.grid_point()
        column = self.rng.randrange(4)
        self.say("mouse %s %.0f,%.0f %.0f,%.0f column %d" % (kind, x, y, x2, y2, column))
        window = self.document()
        if not window:
            return
        def move(point):
            xdotool("mousemove", "--window", window, *point)
        if kind == "click":
            move(shared_step("grid_at", x, y)); xdotool("click", 1)
        elif kind == "double":
            move(shared_step("grid_at", x, y)); xdotool("click", "--repeat", 2, "--delay", 80, 1)
        elif kind == "right":
            move(shared_step("grid_at", x, y)); xdotool("click", 3)
        elif kind == "shift":
            move(shared_step("grid_at", x, y))
            xdotool("keydown", "shift"); xdotool("click", 1); xdotool("keyup", "shift")
        elif kind == "drag":
            move(shared_step("grid_at", x, y)); xdotool("mousedown", 1)
            move(shared_step("grid_at", (x + x2) / 2, (y + y2) / 2))
            move(shared_step("grid_at", x2, y2)); xdotool("mouseup", 1)
        elif kind == "column":
            move(shared_step("grid_at", x, -7.5)); xdotool("mousedown", 1)
            move(shared_step("grid_at", x2, -7.5)); xdotool("mouseup", 1)
        elif kind == "row":
            move(shared_step("grid_at", -20, y)); xdotool("mousedown", 1)
            move(shared_step("grid_at", -20, y2)); xdotool("mouseup", 1)
        else:
            edge = shared_step("grid_column_edge", column)
            move(edge); xdotool("mousedown", 1)
            move([edge[0] + self.rng.randint(-120, 200), edge[1]]); xdotool("mouseup", 1)
        time.sleep(0.2)

    def step(self):
        actions = [(self.act_type, 30), (self.act_move, 20), (self.act_menu, 14), (self.act_f10, 4),
                   (self.act_dialog, 12), (self.act_undo, 7), (self.act_sheet, 5), (self.act_save, 3),
                   (self.act_reopen, 1), (self.act_mouse, 14)]
        action = self.rng.choices([a for a, _ in actions], weights=[w for _, w in actions])[0]
        self.number += 1
        action()
        time.sleep(0.15)
        if action in (self.act_menu, self.act_f10, self.act_dialog):
            self.last_quit_request = self.number
        # File > Quit, or a question before quitting answered: the program may take a few
        # actions to end.
        self.check_responsive(may_quit=self.number - self.last_quit_request <= 3)

    def finish(self):
        self.number += 1
        self.say("end: quit (ctrl+s, ctrl+q)")
        subprocess.run(["import", "-window", "root", os.path.join(self.work, "last.png")])
        self.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("plenar")
    parser.add_argument("work")
    parser.add_argument("seed", type=int)
    parser.add_argument("seconds", type=float)
    parser.add_argument("--actions", type=int, default=0, help="stop after this many actions (a replay)")
    parser.add_argument("--hang", type=int, default=int(os.environ.get("PLENAR_RANDOM_HANG", "40")),
                        help="seconds without an answer, or of a whole core, that count as a hang")
    options = parser.parse_args()
    session = Session(options)
    print("random session: seed %d, %.0f s" % (options.seed, options.seconds), flush=True)
    start = time.monotonic()
    try:
        session.launch()
        while time.monotonic() - start < options.seconds:
            if options.actions and session.number >= options.actions:
                break
            session.step()
        session.finish()
    except Failure as failure:
        subprocess.run(["import", "-window", "root", os.path.join(options.work, "failed.png")])
        print("FAILED at action #%d (seed %d): %s" % (session.number, options.seed, failure), flush=True)
        if session.process and session.process.poll() is None:
            # Where the program hangs, its threads' stacks say where.
            stacks = run("gdb", "-p", str(session.process.pid), "-batch", "-ex", "thread apply all bt 30", timeout=120)
            with open(os.path.join(options.work, "stacks.txt"), "w") as out:
                out.write(stacks)
            print("stacks of the program: %s" % os.path.join(options.work, "stacks.txt"), flush=True)
            session.process.send_signal(signal.SIGABRT)
            try:
                session.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                session.process.kill()
        sys.exit(1)
    print("random session passed: seed %d, %d actions in %.0f s, %d launches"
          % (options.seed, session.number, time.monotonic() - start, session.launches), flush=True)


if __name__ == "__main__":
    main()

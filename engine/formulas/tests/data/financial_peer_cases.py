#!/usr/bin/env python3
"""Writes financial_peer.csv: the financial test cases with the values that an independent
spreadsheet, Gnumeric, computes for them.

Run once by hand where Gnumeric is installed (ssconvert); the tests read the committed
output and need no peer. Gnumeric computes in long double, so its values carry more
digits than a double holds; the tests compare within a tolerance per function.
"""
import html
import itertools
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def num(x):
    return repr(float(x)) if not float(x).is_integer() else str(int(x))


def cases():
    for r, n, p, v, t in itertools.product([0.05, 0.1, 0.0075, -0.03, 0], [0.5, 1, 2.5, 10, 360],
                                           [-100, 250], [0, -1000], [0, 1]):
        yield "FV", [r, n, p, v, t]
    for r, n, v, f, t in itertools.product([0.1, 0.0075, -0.03, 0], [0.5, 1, 3, 36],
                                           [1000, -250], [0, 500], [0, 1]):
        yield "PMT", [r, n, v, f, t]
    for r, n, p, f, t in itertools.product([0.1, 0.0075, -0.03, 0], [0.5, 1, 3, 36],
                                           [-100, 40], [0, 500], [0, 1]):
        yield "PV", [r, n, p, f, t]
    for name, args in [("FV", [0.1, 0, -100, -1000, 0]), ("PV", [0.1, 0, -100, 500, 0]),
                       ("PMT", [0.1, 0, 1000, 0, 0]), ("IPMT", [0.1, 0, 0, 1000, 0, 0])]:
        yield name, args
    for r, p, v, f, t in itertools.product([0.01, 0.1, -0.02, 0], [-100, 100], [1000, -1000, 0],
                                           [0, 500], [0, 1]):
        yield "NPER", [r, p, v, f, t]
    for fn in ("IPMT", "PPMT"):
        for r, per, n, v, f, t in itertools.product([0.1, 0.01, 0], [1, 2, 3, 2.5, 12], [3, 12],
                                                    [1000, -500], [0, 100], [0, 1]):
            yield fn, [r, per, n, v, f, t]
    for n, p, v, f, t in [(10, -100, 800, 0, 0), (360, -536.8216230121398, 100000, 0, 0),
                          (12, -100, 1000, 0, 0), (12, -100, 1000, 0, 1), (12, -100, 1000, 0, 0.5),
                          (2, 0, -100, 121, 0), (10, 100, 800, 0, 0), (48, -200, 8000, 0, 0),
                          (48, -200, 8000, 0, 1), (60, -1000, 40000, 5000, 0), (5, 0, -1000, 1500, 0),
                          (24, 250, -5000, 0, 1), (10, -100, 1000, 0, 0), (10, -150, 1000, -200, 0),
                          (120, -50, 3000, -1000, 1), (3, -400, 1000, 0, 0)]:
        yield "RATE", [n, p, v, f, t]
    for flows, guess in [([-1000, 300, 400, 500], None), ([-100, 110], None), ([100, -110], None),
                         ([-100, -10], None), ([-5000, 1000, 1200, 1500, 1800, 2000], None),
                         ([-100, 200], 1), ([-100, 50, 50, 50], 0.5), ([-70000, 12000, 15000, 18000, 21000, 26000], None),
                         ([-70000, 12000, 15000, 18000, 21000], None), ([-70000, 12000, 15000], -0.1),
                         ([-1000, 0, 0, 1500], 0.2), ([500, -100, -100, -100, -100, -200], None)]:
        yield "IRR", [flows] + ([guess] if guess is not None else [])
    for rate, values in [(0.1, [100, 100]), (0.05, [110]), (0.08, [-10000, 3000, 4200, 6800]),
                         (0.1, [-1000, 300, 400, 500]), (0, [1, 2, 3]), (-0.5, [100, 100]),
                         (0.0075, [250] * 12), (0.2, [-50, 0, 0, 80, 120])]:
        yield "NPV", [rate, values]
    for c, s, l, m in [(10000, 1000, 5, 12), (1000, 100, 6, 7), (1000000, 100000, 6, 7),
                       (2400, 300, 10, 12), (2400, 300, 10, 1), (5000, 0, 4, 12), (8000, 500, 3, 3)]:
        for per in range(1, int(l) + (1 if m == 12 else 2)):
            yield "DB", [c, s, l, per, m]
        yield "DB", [c, s, l, l + 1.5, m]
        yield "DB", [c, s, l, 2.5, m]
    for c, s, l, f in [(2400, 300, 10, 2), (2400, 300, 10, 1.5), (2400, 300, 10, 3), (10000, 0, 5, 2),
                       (1000, 100, 4, 1)]:
        for per in range(1, int(l) + 1):
            yield "DDB", [c, s, l, per, f]
        yield "DDB", [c, s, l, 2.5, f]
        yield "DDB", [c, s, l, l + 1, f]
    yield "DDB", [2400, 300, 3650, 1, 2]
    yield "DDB", [2400, 300, 10, 1e12, 2]
    for c, s, l in [(30000, 7500, 10), (2400, 300, 10), (1000, 1000, 3), (500, -100, 2.5)]:
        yield "SLN", [c, s, l]
        for per in (1, 2, l):
            yield "SYD", [c, s, l, per]
    for s, e in [(0, 1), (0, 0.875), (0.5, 1.5), (6, 10), (0, 10), (2, 5), (1.25, 3.75), (9, 10)]:
        yield "VDB", [2400, 300, 10, s, e, 2]
    for s, e in [(0, 1), (1, 3), (0, 5), (4, 5)]:
        yield "VDB", [10000, 500, 5, s, e, 1.5]


def formula(name, args):
    def arg(a):
        return "{" + ",".join(num(x) for x in a) + "}" if isinstance(a, list) else num(a)
    text = ",".join(arg(a) for a in args)
    if name == "VDB":
        text += ",TRUE"  # never switch to straight line
    return "=%s(%s)" % (name, text)


def row_arguments(args):
    return " ".join("[" + " ".join(num(x) for x in a) + "]" if isinstance(a, list) else num(a) for a in args)


def main():
    all_cases = list(cases())
    cells = "\n".join('<gnm:Cell Row="%d" Col="0">%s</gnm:Cell>' % (i, html.escape(formula(n, a)))
                      for i, (n, a) in enumerate(all_cases))
    book = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
            '<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>'
            '<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name><gnm:MaxCol>0</gnm:MaxCol>'
            '<gnm:MaxRow>%d</gnm:MaxRow><gnm:Cells>\n%s\n</gnm:Cells></gnm:Sheet></gnm:Sheets>'
            '</gnm:Workbook>\n' % (len(all_cases) - 1, cells))
    version = subprocess.run(["ssconvert", "--version"], capture_output=True, text=True).stdout.split("'")[1]
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "cases.gnumeric")
        target = os.path.join(tmp, "values.csv")
        with open(source, "w") as f:
            f.write(book)
        subprocess.run(["ssconvert", source, target], check=True, capture_output=True)
        with open(target) as f:
            values = [line.strip().strip('"') for line in f]
    assert len(values) == len(all_cases)
    with open(os.path.join(HERE, "financial_peer.csv"), "w") as f:
        f.write("# Financial function cases with the values Gnumeric %s computes for them\n" % version)
        f.write("# (long double arithmetic; VDB with no_switch TRUE). Written by financial_peer_cases.py.\n")
        f.write("# function,arguments (a [list] is one series argument),peer value or error\n")
        for (name, args), value in zip(all_cases, values):
            f.write("%s,%s,%s\n" % (name, row_arguments(args), value))


if __name__ == "__main__":
    main()

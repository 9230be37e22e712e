#!/usr/bin/env python3
"""Reads an HTML table on stdin and prints its structure as JSON.

Fails (exit 1, message on stderr) when a tag is left open, closed out of order or unknown,
so a text or an attribute that leaks markup shows up as an error or as extra structure.
Output: {"table": {attrs}, "rows": [[{"attrs": {...}, "text": "...", "tags": [...]}, ...], ...]}
"""
import json
import sys
from html.parser import HTMLParser

KNOWN = {"table", "tr", "td", "b", "i", "font"}


class TableParser(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.table = None
        self.rows = []
        self.cell = None
        self.errors = []

    def handle_starttag(self, tag, attrs):
        if tag not in KNOWN:
            self.errors.append("unknown tag <%s>" % tag)
        self.stack.append(tag)
        values = dict(attrs)
        if len(values) != len(attrs):
            self.errors.append("repeated attribute in <%s>" % tag)
        if tag == "table":
            self.table = values
        elif tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = {"attrs": values, "text": "", "tags": []}
            self.rows[-1].append(self.cell)
        elif self.cell is not None:
            self.cell["tags"].append({"tag": tag, "attrs": values})

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("</%s> does not close %s" % (tag, self.stack[-1] if self.stack else "anything"))
            return
        self.stack.pop()
        if tag == "td":
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell["text"] += data
        elif data.strip():
            self.errors.append("text outside a cell: %r" % data)


def main():
    parser = TableParser()
    parser.feed(sys.stdin.read())
    parser.close()
    if parser.stack:
        parser.errors.append("left open: %s" % " ".join(parser.stack))
    if parser.table is None:
        parser.errors.append("no table")
    if parser.errors:
        sys.stderr.write("\n".join(parser.errors) + "\n")
        return 1
    json.dump({"table": parser.table, "rows": parser.rows}, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())

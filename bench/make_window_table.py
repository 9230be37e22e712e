#!/usr/bin/env python3
"""Writes the table that bench/compare_at_the_window.sh times commands on, as an OpenDocument
spreadsheet both programs open: a header row, then ROWS rows of 10 columns (numbers, texts, two
formula columns and a running total), =A2*2 in K2 for Fill Down and a marker in K(ROWS + 1), so
that one key selects K2 down to the last row in either program.

    make_window_table.py ROWS PATH
"""
import sys
import zipfile

rows = int(sys.argv[1])
path = sys.argv[2]


def number(v):
    return '<table:table-cell office:value-type="float" office:value="%s"/>' % v


def text(t):
    return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % t


def formula(f):
    return '<table:table-cell table:formula="of:=%s"/>' % f


body = []
headers = ["Number", "Kind", "Score", "Name", "Share", "Formula", "Group", "Count", "Plus", "Total", "Fill"]
body.append("<table:table-row>" + "".join(text(h) for h in headers) + "</table:table-row>")
for r in range(1, rows + 1):
    n = r + 1
    cells = [
        number(r),
        text("kind %d" % (r % 97)),
        number(r * 7919 % 1000),
        text("name %d" % r),
        number(round(r / 3.0, 6)),
        formula("[.A%d]*2+[.C%d]" % (n, n)),
        text("group %d" % (r % 13)),
        number(r % 101),
        formula("[.E%d]+1" % n),
        formula("[.A%d]" % n if r == 1 else "[.J%d]+[.A%d]" % (n - 1, n)),
    ]
    if r == 1:
        cells.append(formula("[.A2]*2"))
    elif r == rows:
        cells.append(text("end"))
    body.append("<table:table-row>" + "".join(cells) + "</table:table-row>")

content = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
    ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
    ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
    ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">'
    '<office:body><office:spreadsheet><table:table table:name="Table">'
    '<table:table-column table:number-columns-repeated="11"/>' + "".join(body) + "</table:table>"
    "</office:spreadsheet></office:body></office:document-content>"
)
manifest = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
    '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
    "</manifest:manifest>"
)
with zipfile.ZipFile(path, "w") as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED)
    z.writestr("content.xml", content, zipfile.ZIP_DEFLATED)

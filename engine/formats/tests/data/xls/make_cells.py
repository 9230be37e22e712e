#!/usr/bin/python3
# Writes cells.txt, what python3-xlrd (Debian) reads from every workbook of shared/data/xls,
# for the import tests. Run: /usr/bin/python3 make_cells.py <shared/data/xls> > cells.txt
#
# Per worksheet (with its position among all the workbook's sheets):
#   sheet|position|name|visibility
#   numbers|count|sum of |v||weighted sum      numbers and dates, formula results included;
#                                               the weight of (r, c) is 1 + (7r + 13c) % 101
#   n|row|column|value                          every number of a sheet of few numbers
#   texts|count|sha1                            SHA-1 of "row,column,text\n" in row order
#   t|row|column|text                           every text of a sheet of few texts (JSON)
#   b|row|column|0 or 1                         booleans
#   e|row|column|code                           errors (Excel codes)
#   m|first row|last row|first column|last column   merged blocks (inclusive)
#   w|column|width|hidden                       COLINFO widths (1/256 character)
#   h|row|height|hidden                         ROW records with their own height or hidden
import hashlib
import json
import math
import os
import sys

import xlrd

LISTED = 200


def weight(row, column):
    return 1 + (7 * row + 13 * column) % 101


folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.endswith('.xls'):
        continue
    book = xlrd.open_workbook(os.path.join(folder, name), logfile=open(os.devnull, 'w'),
                              formatting_info=True)
    print('file|%s' % name)
    for position, index in enumerate(book._all_sheets_map):
        if index < 0:
            continue
        sheet = book.sheet_by_index(index)
        print('sheet|%d|%s|%d' % (position, sheet.name, sheet.visibility))
        numbers = []
        texts = []
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                kind = sheet.cell_type(row, column)
                value = sheet.cell_value(row, column)
                if kind in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    numbers.append((row, column, value))
                elif kind == xlrd.XL_CELL_TEXT:
                    texts.append((row, column, value))
                elif kind == xlrd.XL_CELL_BOOLEAN:
                    print('b|%d|%d|%d' % (row, column, value))
                elif kind == xlrd.XL_CELL_ERROR:
                    print('e|%d|%d|%d' % (row, column, value))
        print('numbers|%d|%.17g|%.17g' % (len(numbers), math.fsum(abs(v) for _, _, v in numbers),
                                         math.fsum(v * weight(r, c) for r, c, v in numbers)))
        if len(numbers) <= LISTED:
            for r, c, v in numbers:
                print('n|%d|%d|%.17g' % (r, c, v))
        joined = ''.join('%d,%d,%s\n' % (r, c, v) for r, c, v in texts)
        print('texts|%d|%s' % (len(texts), hashlib.sha1(joined.encode('utf-8')).hexdigest()))
        if len(texts) <= LISTED:
            for r, c, v in texts:
                print('t|%d|%d|%s' % (r, c, json.dumps(v)))
        for rlo, rhi, clo, chi in sorted(sheet.merged_cells):
            print('m|%d|%d|%d|%d' % (rlo, rhi - 1, clo, chi - 1))
        for column in sorted(sheet.colinfo_map):
            info = sheet.colinfo_map[column]
            print('w|%d|%d|%d' % (column, info.width, info.hidden))
        for row in sorted(sheet.rowinfo_map):
            info = sheet.rowinfo_map[row]
            if not info.has_default_height or info.hidden:
                print('h|%d|%d|%d' % (row, info.height, info.hidden))

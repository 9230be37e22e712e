#!/usr/bin/python3
# Writes expected.txt, what python3-xlrd (Debian) reads from every workbook of
# shared/data/xls: per worksheet its name, visibility and its numeric cells (count and sum,
# formula results included), and the shared-string table (count and SHA-1 of the strings
# joined by newlines). Run: /usr/bin/python3 make_expected.py <shared/data/xls> > expected.txt
import hashlib
import math
import os
import sys

import xlrd

folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.endswith('.xls'):
        continue
    book = xlrd.open_workbook(os.path.join(folder, name), logfile=open(os.devnull, 'w'), on_demand=True)
    print('file|%s' % name)
    strings = book._sharedstrings
    digest = hashlib.sha1('\n'.join(strings).encode('utf-8')).hexdigest()
    print('sst|%d|%s' % (len(strings), digest))
    for index in range(book.nsheets):
        sheet = book.sheet_by_index(index)
        values = []
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                if sheet.cell_type(row, column) in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    values.append(sheet.cell_value(row, column))
        print('sheet|%s|%d|%d|%.17g' % (sheet.name, sheet.visibility, len(values), math.fsum(values)))

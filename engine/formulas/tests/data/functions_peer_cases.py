#!/usr/bin/env python3
"""Writes functions_peer.tsv: formulas of the mathematical, trigonometric, SUM, CONCATENATE,
IF and date and time functions with the values that an independent spreadsheet, Gnumeric,
computes for them.

Run once by hand where Gnumeric is installed (ssconvert); the tests read the committed output
and need no peer. Formulas are written as our internal locale reads them (";" between
arguments); Gnumeric gets them with ",". Gnumeric counts dates from 1899-12-30, we from
1904-01-01: rows of kind "date" hold Gnumeric's serial, 1462 days more than ours.

Rows where we differ on purpose carry our value and the reason (DELIBERATE below).
"""
import html
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

NUMBER_CASES = [
    "ABS(-2.5)", "ABS(0)", "ACOS(0.5)", "ACOS(-1)", "ACOS(2)", "ACOSH(1)", "ACOSH(10)", "ACOSH(0.5)",
    "ASIN(0.3)", "ASIN(-1)", "ASINH(-2)", "ATAN(1)", "ATAN(-1E10)", "ATAN2(1;1)", "ATAN2(-1;0.5)",
    "ATAN2(1;0)", "ATAN2(0;1)", "ATAN2(0;0)", "ATAN2(-1;-1)", "ATANH(0.5)", "ATANH(1)", "COS(1)", "COS(PI())",
    "COSH(2)", "COSH(1000)", "DEGREES(1)", "DEGREES(PI())", "EVEN(1.5)", "EVEN(-1.5)", "EVEN(3)",
    "EVEN(0)", "EVEN(-3)", "EVEN(2)", "INT(-2.5)", "INT(7.9)", "INT(-0.1)", "LN(10)", "LN(0.5)",
    "LN(0)", "LN(-1)", "LOG10(1000)", "LOG10(2)", "LOG10(0)", "MOD(10;3)", "MOD(-7;3)", "MOD(7;-3)",
    "MOD(7.5;2)", "MOD(-7;-3)", "MOD(5;0)", "ODD(0)", "ODD(2)", "ODD(-2)", "ODD(-1.5)", "ODD(1.2)",
    "ODD(3)", "PI()", "POWER(2;10)", "POWER(2;0.5)", "POWER(-8;1/3)", "POWER(0;-1)", "POWER(-2;3)",
    "POWER(10;-2)", "RADIANS(180)", "RADIANS(-45)", "ROUND(2.5;0)", "ROUND(-2.5;0)",
    "ROUND(1234.5678;-2)", "ROUND(1.2345;2.9)", "ROUND(2.675;2)", "ROUND(-1.005;2)", "ROUND(0.5;0)",
    "ROUND(123.456;1)", "ROUND(-0.4;0)", "ROUND(1E20;2)", "ROUNDDOWN(1234.567;-2)",
    "ROUNDDOWN(-2.5;0)", "ROUNDDOWN(4.35;2)", "ROUNDDOWN(-1.99;1)", "ROUNDDOWN(1.2345;2.9)",
    "ROUNDUP(-2.5;0)", "ROUNDUP(1.21;1)", "ROUNDUP(1234.567;-2)", "ROUNDUP(2.1;0)", "ROUNDUP(-1.21;1)",
    "SIGN(-3)", "SIGN(0)", "SIGN(0.001)", "SIN(1)", "SIN(-PI()/2)", "SINH(1)", "SQRT(2)", "SQRT(16)",
    "SQRT(-1)", "TAN(1)", "TANH(0.5)", "TANH(-30)",
    "SUM(1;2;3)", "SUM()", "SUM(0.1;0.2)", "SUM(1/0;1)", "SUM(-1.5;1E-3;7)", "SUM(1;TRUE)",
    "SUM(\"5\";1)", "SUM(ABS(-2);SQRT(9))",
    "IF(1;2;3)", "IF(0;2;3)", "IF(0;5)", "IF(-1;7)",
    "IF(0;1/0;4)", "IF(1;TRUE;FALSE)",
    "TIME(12;0;0)", "TIME(1;-1;0)", "TIME(36;0;0)", "TIME(0;-30;0)", "TIME(23;59;59)", "TIME(6;30;15.7)",
    "HOUR(0.75)", "MINUTE(0.5+1/1440)", "SECOND(TIME(1;2;3))", "HOUR(TIME(25;0;0))",
    "DAY(DATE(2008;2;29))", "MONTH(DATE(2008;-3;1))", "YEAR(DATE(2008;-3;1))", "DAY(DATE(2008;1;0))",
    "WEEKDAY(DATE(2023;1;1))", "WEEKDAY(DATE(2023;1;1);2)", "WEEKDAY(DATE(2023;1;1);3)",
    "WEEKDAY(DATE(2023;1;2);3)", "WEEKDAY(DATE(2023;1;7);1)", "WEEKDAY(DATE(2023;1;1);4)",
    "YEAR(DATE(1999;12;31)+1)", "MONTH(DATE(2000;14;1))",
]

TEXT_CASES = [
    "CONCATENATE(\"a\";\"b\")", "CONCATENATE(\"a\";1.5;TRUE)", "CONCATENATE(\"x\";1/4;FALSE)",
    "CONCATENATE(1/3)", "CONCATENATE(1/0)", "CONCATENATE(\"n=\";-2)", "IF(1;\"a\";\"b\")",
    "IF(2>1;\"y\";\"n\")",
]

DATE_CASES = [
    "DATE(2008;2;30)", "DATE(2008;13;1)", "DATE(2008;0;1)", "DATE(2008;1;0)", "DATE(2008;-3;1)",
    "DATE(2008;1;-30)", "DATE(2008.9;2.9;3.9)", "DATE(30;1;1)", "DATE(99;12;31)", "DATE(8;1;1)",
    "DATE(100;1;1)", "DATE(2001;1;1)", "DATE(2000;2;29)", "DATE(1999;2;29)", "DATE(2010;-13;15)",
    "DATE(2024;3;-59)",
]

# formula -> (our value, why we differ)
DELIBERATE = {
    "POWER(0;-1)": ("#NUM!", "a result that is no finite number is #NUM!"),
    "ATAN2(0;0)": ("0", "ATAN2 of the origin is the library's angle 0"),
    "SUM(\"5\";1)": ("6", "a number in quotes typed as an argument counts as that number"),
    "COSH(1000)": ("#NUM!", "beyond the range of a double: #NUM!"),
    "TIME(1;-1;0)": ("0.040972222222222222", "TIME takes negative parts as they come"),
    "CONCATENATE(1/3)": ("\"0.3333333333333333\"", "numbers are written as our number literals, in the digits a double holds"),
    "TIME(6;30;15.7)": ("0.27100694444444445", "TIME truncates each part to a whole number"),
    "TIME(36;0;0)": ("1.5", "TIME does not wrap at 24 hours"),
    "TIME(0;-30;0)": ("-0.020833333333333332", "TIME takes negative parts as they come"),
    "DATE(8;1;1)": ("date:37986", "years up to 29 are 2000 to 2029"),
    "DATE(100;1;1)": ("date:-658896", "years from 100 stand as written"),
}


def gnumeric_formula(text):
    return "=" + text.replace(";", ",")


def write_peer_fixture(cases, deliberate, name, script):
    """Computes the cases (formula, kind) with Gnumeric and writes them to the file `name`."""
    cells = "\n".join('<gnm:Cell Row="%d" Col="0">%s</gnm:Cell>' % (i, html.escape(gnumeric_formula(f), quote=False))
                      for i, (f, _) in enumerate(cases))
    book = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
            '<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>'
            '<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name><gnm:MaxCol>0</gnm:MaxCol>'
            '<gnm:MaxRow>%d</gnm:MaxRow><gnm:Cells>\n%s\n</gnm:Cells></gnm:Sheet></gnm:Sheets>'
            '</gnm:Workbook>\n' % (len(cases) - 1, cells))
    version = subprocess.run(["ssconvert", "--version"], capture_output=True, text=True).stdout.split("'")[1]
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "cases.gnumeric")
        target = os.path.join(tmp, "values.txt")
        with open(source, "w") as f:
            f.write(book)
        # Raw values: dates as serial numbers, numbers with all their digits.
        subprocess.run(["ssconvert", "-T", "Gnumeric_stf:stf_assistant", "-O", "format=raw separator=\t quote=never",
                        source, target], check=True, capture_output=True)
        with open(target) as f:
            values = [line.rstrip("\n") for line in f]
    values += [""] * (len(cases) - len(values))
    with open(os.path.join(HERE, name), "w") as f:
        f.write("# Function results as Gnumeric %s computes them (raw values, long double arithmetic).\n" % version)
        f.write("# Written by %s. Tab-separated: formula, kind (number, text, or date: a\n" % script)
        f.write("# Gnumeric serial day, 1462 more than ours), peer value, and for a\n")
        f.write("# deliberate difference our value and the reason.\n")
        for (formula, kind), value in zip(cases, values):
            fields = [formula, kind, value]
            if formula in deliberate:
                fields += list(deliberate[formula])
            f.write("\t".join(fields) + "\n")


def main():
    cases = ([(f, "number") for f in NUMBER_CASES] + [(f, "text") for f in TEXT_CASES]
             + [(f, "date") for f in DATE_CASES])
    write_peer_fixture(cases, DELIBERATE, "functions_peer.tsv", "functions_peer_cases.py")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes text_peer.tsv: formulas of the text, logical and information functions and of
DATEVALUE and TIMEVALUE with the values that an independent spreadsheet, Gnumeric, computes
for them.

Run once by hand where Gnumeric is installed (ssconvert), in the C locale; the tests read
the committed output under pinned en_US settings and need no peer. The file has the layout
of functions_peer.tsv (see functions_peer_cases.py): formulas as our internal locale reads
them, kind "date" rows holding Gnumeric's serial, 1462 days more than ours.

Rows where we differ on purpose carry our value and the reason (DELIBERATE below).
"""
from functions_peer_cases import write_fixture

TEXT_CASES = [
    "LEFT(\"abcdef\";2)", "LEFT(\"abc\";99)", "LEFT(\"abc\";0)", "LEFT(12345;2)", "RIGHT(\"abcdef\";2)",
    "RIGHT(\"abc\";5)", "MID(\"abcdef\";2;3)", "MID(\"abc\";4;2)", "MID(\"abc\";5;2)", "MID(\"abc\";2;99)",
    "LOWER(\"AbC\")", "UPPER(\"abc\")", "PROPER(\"hello wORLD\")", "TRIM(\"  a  b  \")", "TRIM(\"  ab \")",
    "REPLACE(\"abcdef\";2;3;\"X\")", "REPLACE(\"abc\";9;1;\"X\")", "SUBSTITUTE(\"aaaa\";\"aa\";\"b\")",
    "SUBSTITUTE(\"aaaa\";\"aa\";\"b\";2)", "SUBSTITUTE(\"abcabc\";\"b\";\"x\";2)", "SUBSTITUTE(\"aBc\";\"b\";\"x\")",
    "REPT(\"ab\";3)", "REPT(\"ab\";2.9)", "CHAR(65)", "CHAR(97)", "T(\"x\")", "T(1)",
    "FIXED(1234.5;1)", "FIXED(1234.5;1;1)", "FIXED(1234.5;1;0)", "FIXED(-2.5;0)", "FIXED(0.125;2)",
    "FIXED(1234567;-3)", "FIXED(-1234.567;2)",
    "TEXT(DATE(2008;3;15);\"yyyy\")", "TEXT(DATE(2008;3;15)+0.75;\"HH:mm\")",
]

NUMBER_CASES = [
    "LEN(\"abc\")", "LEN(\"\")", "LEN(1/4)", "FIND(\"b\";\"abcb\")", "FIND(\"b\";\"abcb\";3)",
    "FIND(\"B\";\"abc\")", "SEARCH(\"B\";\"abc\")", "FIND(\"x\";\"abc\")", "FIND(\"a\";\"abc\";4)",
    "FIND(\"\";\"abc\")", "MID(\"abcdef\";0;3)", "MID(\"abc\";1;-1)", "REPT(\"ab\";-1)", "CHAR(0)", "CHAR(256)",
    "CODE(\"A\")", "CODE(\"abc\")", "CODE(\"\")", "VALUE(\"12.5\")", "VALUE(\" 1E3\")", "VALUE(\"-7\")",
    "VALUE(\"50%\")", "VALUE(\"abc\")", "VALUE(\"1,234.5\")",
    "TIMEVALUE(\"18:00\")", "TIMEVALUE(\"3/15/2008 18:00\")", "TIMEVALUE(\"6:30:36\")", "DATEVALUE(\"no date\")",
    "EXACT(\"a\";\"a\")", "EXACT(\"a\";\"A\")", "EXACT(1;1)", "EXACT(\"1\";1)",
    "TRUE()", "FALSE()", "NOT(0)", "NOT(2)", "NOT(1=1)", "AND(1=1;2)", "AND(1=1;0)", "AND(1;1)",
    "OR(1=2;0)", "OR(1=2;1=1)", "OR(0;0)", "AND(\"a\";TRUE)",
    "ISNUMBER(1)", "ISNUMBER(\"1\")", "ISNUMBER(DATE(2008;1;1))", "ISNUMBER(1/0)", "ISTEXT(\"a\")",
    "ISTEXT(1)", "ISNONTEXT(1)", "ISNONTEXT(\"a\")", "ISLOGICAL(TRUE)", "ISLOGICAL(1)", "ISLOGICAL(1<2)",
    "ISERROR(1/0)", "ISERROR(1)", "ISERR(1/0)", "ISNA(1/0)", "ISERROR(NOSUCHFUNCTION())",
    "ISNA(NOSUCHFUNCTION())", "ISERR(NOSUCHFUNCTION())", "ISBLANK(\"\")", "ISREF(1)",
]

DATE_CASES = [
    "DATEVALUE(\"3/15/2008\")", "DATEVALUE(\"3/15/2008 18:00\")", "DATEVALUE(\"1/1/2001\")",
]

# formula -> (our value, why we differ)
DELIBERATE = {
    "MID(\"abc\";5;2)": ("empty", "a start two past the end gives no text, which leaves the cell empty"),
    "TRIM(\"  a  b  \")": ("\"a  b\"", "TRIM removes blanks at both ends only; runs inside stay"),
    "SUBSTITUTE(\"aaaa\";\"aa\";\"b\";2)": ("\"aba\"", "the occurrences counted for a given number may overlap"),
    "VALUE(\"50%\")": ("#VALUE!", "VALUE reads numbers and dates, not percentages"),
    "AND(1;1)": ("#VALUE!", "AND and OR need a value with a text of its own; number literals have none"),
    "OR(0;0)": ("#VALUE!", "AND and OR need a value with a text of its own; number literals have none"),
    "EXACT(\"1\";1)": ("FALSE", "a text and a number are never equal"),
    "CHAR(0)": ("#NUM!", "a code outside 1 to 255 is a number out of range"),
    "CHAR(256)": ("#NUM!", "a code outside 1 to 255 is a number out of range"),
}


def main():
    cases = ([(f, "text") for f in TEXT_CASES] + [(f, "number") for f in NUMBER_CASES]
             + [(f, "date") for f in DATE_CASES])
    write_fixture("text_peer", "Text, logical, information and date-value results", cases, DELIBERATE)


if __name__ == "__main__":
    main()

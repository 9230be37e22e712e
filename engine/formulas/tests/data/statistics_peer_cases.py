#!/usr/bin/env python3
"""Writes statistics_peer.tsv: formulas of the statistical, lookup and further math functions
with the values that Gnumeric computes for them, in the format of functions_peer.tsv.

Run once by hand where Gnumeric is installed (ssconvert); the tests read the committed output.
Rows where we differ on purpose carry our value and the reason (DELIBERATE below).
"""
from functions_peer_cases import write_fixture

NUMBER_CASES = [
    "MIN(3;1;2)", "MIN(-1.5;7;0.25)", "MAX(3;1;2)", "MAX(-4;-2.5)", "MIN(2;\"x\")", "MAX(1/0;2)",
    "AVERAGE(1;2;3;4)", "AVERAGE(0.1;0.2;0.3)", "AVERAGE(1;1/0)", "COUNT(1;2;3)", "COUNT(1;\"a\";TRUE)",
    "COUNTA(1;\"a\";TRUE)", "MEDIAN(3;1;2)", "MEDIAN(4;1;3;2)", "MEDIAN(7)", "MEDIAN(1E-3;-5;2;8;1E10)",
    "MODE(1;2;2;3;3)", "MODE(2;2;1;1;1)", "MODE(1;2;3)", "MODE(0.5;0.5;0.25)", "MODE(4;4)",
    "STDEV(1;2;3;4)", "STDEV(2.5;-1;7;1E3)", "STDEV(5)", "STDEVP(1;2;3;4)", "STDEVP(5)", "STDEVP(2.5;-1;7;1E3)",
    "DEVSQ(1;2;3;4)", "DEVSQ(5)", "DEVSQ(0.1;0.7;-3)",
    "LARGE(5;1)", "LARGE(5;2)", "LARGE(5;0)", "SMALL(5;1)", "SMALL(5;1.7)",
    "RANK(5;5)", "RANK(4;5)",
    "CEILING(2.3;1)", "CEILING(-2.3;-1)", "CEILING(-2.3;-1;1)", "CEILING(2.3;-1)", "CEILING(0;5)",
    "CEILING(5;0)", "CEILING(2.5;0.1)", "CEILING(0.3;0.1)", "CEILING(7;2)", "CEILING(-7;-2)",
    "FLOOR(2.7;1)", "FLOOR(-2.7;-1)", "FLOOR(-2.7;-1;1)", "FLOOR(0.3;0.1)", "FLOOR(7;2)", "FLOOR(-7;-2)",
    "FLOOR(2.7;-1)", "FLOOR(0;1)",
    "EXP(1)", "EXP(0)", "EXP(-2.5)", "EXP(710)", "FACT(5)", "FACT(5.9)", "FACT(0)", "FACT(-3)", "FACT(170)",
    "FACT(171)", "FACT(20)",
    "PRODUCT(2;\"a\";3)", "PRODUCT()", "PRODUCT(1.5;-2;4)", "PRODUCT(2;1/0)",
    "TRUNC(2.567;2)", "TRUNC(-2.5)", "TRUNC(1234.5;-2)", "TRUNC(-1234.567;1)", "TRUNC(4.35;2)", "TRUNC(0.5)",
    "LOG(100)", "LOG(8;2)", "LOG(0)", "LOG(8;0)", "LOG(2;10)", "LOG(1000;10)", "LOG(0.5;4)", "LOG(-1)", "LOG(8;1)",
    "SUMPRODUCT(2;3)", "SUMPRODUCT(4)", "SUMPRODUCT()",
    "CHOOSE(2;10;20;30)", "CHOOSE(2.9;10;20;30)", "CHOOSE(0;10;20)", "CHOOSE(3;10;20)", "CHOOSE(1;7)",
]

TEXT_CASES = ["CHOOSE(1;\"a\";\"b\")"]

NEGATIVE_MULTIPLES = ("negative numbers round as in OpenDocument: CEILING toward zero and FLOOR away from it,"
                      " the other way round with a non-zero mode")

DELIBERATE = {
    "MODE(1;2;3)": ("#NUM!", "no repeated value is #NUM!"),
    "LOG(-1)": ("#NUM!", "a result that is no finite number is #NUM!"),
    "LOG(8;1)": ("#NUM!", "a result that is no finite number is #NUM!"),
    "SUMPRODUCT()": ("0", "SUMPRODUCT without arrays sums nothing"),
    "EXP(710)": ("#NUM!", "beyond the range of a double: #NUM!"),
    "FACT(171)": ("#NUM!", "beyond the range of a double: #NUM!"),
    "FACT(5.9)": ("120", "FACT takes the whole part of its argument"),
    "FACT(-3)": ("1", "FACT of a number below 1 is the empty product"),
    "RANK(5;5)": ("1", "a single value is a list of one"),
    "RANK(4;5)": ("#N/A!", "a single value is a list of one"),
    "CEILING(-2.3;-1)": ("-2", NEGATIVE_MULTIPLES),
    "CEILING(-7;-2)": ("-6", NEGATIVE_MULTIPLES),
    "CEILING(-2.3;-1;1)": ("-3", NEGATIVE_MULTIPLES),
    "FLOOR(-2.7;-1)": ("-3", NEGATIVE_MULTIPLES),
    "FLOOR(-7;-2)": ("-8", NEGATIVE_MULTIPLES),
    "FLOOR(-2.7;-1;1)": ("-2", NEGATIVE_MULTIPLES),
}


def main():
    cases = [(f, "number") for f in NUMBER_CASES] + [(f, "text") for f in TEXT_CASES]
    write_fixture("statistics_peer", "Function results", cases, DELIBERATE)


if __name__ == "__main__":
    main()

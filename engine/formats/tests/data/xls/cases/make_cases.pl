#!/usr/bin/perl
# Writes the Spreadsheet::WriteExcel (Debian libspreadsheet-writeexcel-perl) inputs of the
# reader's case folders: perl make_cases.pl <cases folder>. Each case folder holds input.xls
# and expected.txt, the reading the reader must give (TSXLSCasesTest.cpp); the hand-made
# inputs are written by that test itself.
use strict;
use warnings;
use Spreadsheet::WriteExcel;

my $folder = shift // '.';

sub book {
    my ($case) = @_;
    mkdir "$folder/$case";
    my $book = Spreadsheet::WriteExcel->new("$folder/$case/input.xls");
    die "$case: $!" unless $book;
    return $book;
}

# Ranges past the sheet's cells: a long column, whole columns, a range on another sheet.
{
    my $book = book('ranges-past-the-cells');
    my $sheet = $book->add_worksheet('Data');
    my $other = $book->add_worksheet('Other');
    $sheet->write_number($_, 0, $_ + 1) for 0 .. 19;
    $other->write_number(0, 0, 5);
    $sheet->write_formula(0, 1, '=SUM(A16:A40000)', undef, 90);
    $sheet->write_formula(1, 1, '=SUM(A:A)', undef, 210);
    $sheet->write_formula(2, 1, '=COUNT(Other!A1:AF774)', undef, 1);
    $sheet->write_formula(3, 1, '=SUM(A1:IV1)', undef, 91);
}

# Formulas left to the reader: the writer stores 0 and asks for a calculation on load.
{
    my $book = book('calculate-on-load');
    my $sheet = $book->add_worksheet('Sheet1');
    $sheet->write_number(0, 0, 4);
    $sheet->write_formula(0, 1, '=A1*10');
    $sheet->write_formula(0, 2, '=B1+1');
    $sheet->write_formula(0, 3, '="n="&A1');
}

# Formulas on a cycle, one reading itself and one reading a range around itself, with the
# results a spreadsheet cached for them.
{
    my $book = book('circular-references');
    my $sheet = $book->add_worksheet('Sheet1');
    $sheet->write_number(0, 0, 2);
    $sheet->write_formula(1, 0, '=A2+A1', undef, 7);
    $sheet->write_formula(1, 1, '=SUM(A1:B3)', undef, 11);
    $sheet->write_formula(2, 1, '=B3&"x"', undef, 'was');
}

# Merged blocks over formulas: one whose first cell holds a formula, one that covers a formula
# cell, as some writers leave them, and one whose record comes before its cells.
{
    my $book = book('merged-over-formulas');
    my $sheet = $book->add_worksheet('Sheet1');
    $sheet->write_number(0, 0, 3);
    $sheet->write_formula(1, 0, '=A1*2', undef, 6);
    $sheet->merge_cells(1, 0, 2, 1);
    $sheet->write_number(4, 0, 1);
    $sheet->write_formula(4, 1, '=A1+1', undef, 4);
    $sheet->merge_cells(4, 0, 4, 2);
    # The block's record before its cells.
    $sheet->merge_cells(7, 0, 7, 1);
    $sheet->write_string(7, 0, 'shown');
    $sheet->write_number(7, 1, 99);
}

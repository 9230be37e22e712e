#!/usr/bin/perl
# Writes the Excel inputs of the package cases with Spreadsheet::WriteExcel (Debian's
# libspreadsheet-writeexcel-perl): perl package-cases.pl <folder of data/cases>
use strict;
use warnings;
use Spreadsheet::WriteExcel;

my $cases = shift // '..';

# The 1900 date system: dates, a time, and formulas that count days.
{
    my $book = Spreadsheet::WriteExcel->new("$cases/package/date-system-1900-xls/input.xls") or die;
    my $s = $book->add_worksheet('Dates');
    my $date = $book->add_format(num_format => 'yyyy-mm-dd');
    my $time = $book->add_format(num_format => '[h]:mm:ss');
    $s->write_number(0, 0, 43862, $date);
    $s->write_number(1, 0, 1.5, $time);
    $s->write_formula(2, 0, '=DATE(2020,2,1)', $date);
    $s->write_formula(3, 0, '=A1+1');
    $s->write_formula(4, 0, '=A1-DATE(2020,1,1)');
    $s->write_formula(5, 0, '=YEAR(A1)');
    $book->close();
}

# The 1904 date system.
{
    my $book = Spreadsheet::WriteExcel->new("$cases/package/date-system-1904-xls/input.xls") or die;
    $book->set_1904();
    my $s = $book->add_worksheet('Dates');
    my $date = $book->add_format(num_format => 'yyyy-mm-dd');
    $s->write_number(0, 0, 42400, $date);
    $s->write_formula(1, 0, '=DATE(2020,2,1)', $date);
    $s->write_formula(2, 0, '=A1+1');
    $s->write_formula(3, 0, '=YEAR(A1)');
    $book->close();
}

# Numbers too small or too precise for twenty places.
{
    my $book = Spreadsheet::WriteExcel->new("$cases/package/numbers-xls/input.xls") or die;
    my $s = $book->add_worksheet('Numbers');
    my @values = (-1.01498312357553E-118, 9.99200722162641E-16, 1.5e-20, 0.1 + 0.2, 1e300, 4.9e-324, 123456789.123456789);
    for my $i (0 .. $#values) {
        $s->write_number($i, 0, $values[$i]);
        $s->write_formula($i, 1, sprintf('=A%d*1', $i + 1));
    }
    $book->close();
}

# INDIRECT over a block and in the R1C1 form.
{
    my $book = Spreadsheet::WriteExcel->new("$cases/read/indirect-xls/input.xls") or die;
    my $s = $book->add_worksheet('Flows');
    my $other = $book->add_worksheet('Other');
    my @flows = (-100000, 30000, 42000, 38000, 25000);
    $s->write_string(0, 0, 'flows');
    $s->write_number($_ + 1, 0, $flows[$_]) for 0 .. $#flows;
    $s->write_number(12, 0, 13);
    $other->write_number(1, 2, 7);
    $s->write_formula(0, 2, '=NPV(0.1,INDIRECT("A2:A6"))');
    $s->write_formula(1, 2, '=NPV(0.1,A2:A6)');
    $s->write_formula(2, 2, '=SUM(INDIRECT("A2:A6"))');
    $s->write_formula(3, 2, '=COUNTIF(INDIRECT("A2:A6"),">30000")');
    $s->write_formula(4, 2, '=INDIRECT("R13C1",FALSE)');
    $s->write_formula(5, 2, '=SUM(INDIRECT("R2C1:R6C1",FALSE))');
    $s->write_formula(6, 2, '=INDIRECT("R[-5]C[-2]",FALSE)');
    $s->write_formula(7, 2, '=INDIRECT("Other!R2C3",FALSE)');
    $s->write_formula(8, 2, '=SUM(INDIRECT("C1",FALSE))');
    $book->close();
}

# A date, a number and an empty cell against the empty text.
{
    my $book = Spreadsheet::WriteExcel->new("$cases/read/empty-text-comparisons-xls/input.xls") or die;
    my $s = $book->add_worksheet('Compare');
    my $date = $book->add_format(num_format => 'yyyy-mm-dd');
    $s->write_formula(0, 0, '=DATE(2020,1,1)', $date);
    $s->write_number(1, 0, 0);
    $s->write_string(3, 0, '');
    for my $row (0 .. 3) {
        $s->write_formula($row, 1, sprintf('=IF(A%d="","empty","full")', $row + 1));
        $s->write_formula($row, 2, sprintf('=A%d=""', $row + 1));
    }
    $book->close();
}

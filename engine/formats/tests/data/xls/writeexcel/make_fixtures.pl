#!/usr/bin/perl
# Writes the Spreadsheet::WriteExcel (Debian libspreadsheet-writeexcel-perl) workbooks of the
# import tests into the given folder: perl make_fixtures.pl <folder>
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

my $folder = shift // '.';

# Formats, fonts, alignments, borders, fills and the sheet layout.
{
    my $book = Spreadsheet::WriteExcel->new("$folder/styles.xls") or die;
    my $sheet = $book->add_worksheet('Styles');
    my $percent = $book->add_format(num_format => '0.00%');
    my $euro = $book->add_format(num_format => '[$€-407] #,##0.00');
    my $cyan = $book->add_format(num_format => '0.00;[Cyan]-0.00');
    my $time = $book->add_format(num_format => '[$-409]h:mm AM/PM');
    my $date = $book->add_format(num_format => 'dd/mm/yyyy');
    my $kg = $book->add_format(num_format => '0.0 "kg"');
    my $text = $book->add_format(num_format => '@');
    $sheet->write_number(0, 0, 0.1234, $percent);
    $sheet->write_number(1, 0, 1234.5, $euro);
    $sheet->write_number(2, 0, -2.5, $cyan);
    $sheet->write_number(3, 0, 0.75, $time);
    $sheet->write_number(4, 0, 36892, $date);
    $sheet->write_number(5, 0, 12.5, $kg);
    $sheet->write_number(6, 0, 42, $text);

    my $times = $book->add_format(font => 'DejaVu Serif', size => 14, bold => 1, italic => 1, color => 'red');
    my $missing = $book->add_format(font => 'No Such Font Family', size => 9);
    $sheet->write_string(0, 1, 'serif', $times);
    $sheet->write_string(1, 1, 'missing', $missing);

    $sheet->write_string(0, 2, 'center', $book->add_format(align => 'center'));
    $sheet->write_string(1, 2, 'right', $book->add_format(align => 'right'));
    $sheet->write_string(2, 2, 'top', $book->add_format(valign => 'top'));
    $sheet->write_string(3, 2, 'wrap', $book->add_format(text_wrap => 1));
    $sheet->write_string(4, 2, 'fill', $book->add_format(align => 'fill'));
    $sheet->write_string(5, 2, 'vjustify', $book->add_format(valign => 'vjustify'));

    $sheet->write_string(0, 3, 'double', $book->add_format(bottom => 6, bottom_color => 'blue'));
    $sheet->write_string(1, 3, 'thin', $book->add_format(top => 1, left => 2));
    $sheet->write_string(0, 4, 'fill', $book->add_format(pattern => 1, fg_color => 'yellow'));
    $sheet->write_string(1, 4, 'hatch', $book->add_format(pattern => 3, fg_color => 'green', bg_color => 'white'));

    $sheet->write_boolean(7, 0, 1) if $sheet->can('write_boolean');
    $sheet->write_formula(8, 0, '=1/0');
    $sheet->write_formula(9, 0, '=A1*2');
    $sheet->write_formula(10, 0, '="ab"&"cd"');

    $sheet->set_column(5, 5, 20);
    $sheet->set_column(6, 6, 5, undef, 1);
    $sheet->set_row(2, 30);
    $sheet->set_row(4, undef, undef, 1);
    $sheet->set_row(300, 24);
    $sheet->write_number(300, 0, 1);
    $sheet->merge_range(12, 0, 13, 2, 'merged', $book->add_format(align => 'center'));
    $sheet->set_h_pagebreaks(20);
    $sheet->set_v_pagebreaks(3);

    my $hidden = $book->add_worksheet('Hidden');
    $hidden->write_string(0, 0, 'secret');
    $hidden->hide();
    $book->close();
}

# The 1904 date system.
{
    my $book = Spreadsheet::WriteExcel->new("$folder/dates1904.xls") or die;
    $book->set_1904();
    my $sheet = $book->add_worksheet('Dates');
    $sheet->write_number(0, 0, 35430, $book->add_format(num_format => 'yyyy-mm-dd'));
    $book->close();
}

# Date-time formats of several sections, whose later sections hold a colour or a number.
{
    my $book = Spreadsheet::WriteExcel->new("$folder/date-sections.xls") or die;
    my $sheet = $book->add_worksheet('Dates');
    $sheet->write_number(0, 0, 40298 + 67245 / 86400, $book->add_format(num_format => 'mm/dd/yyyy hh:mm:ss;[Red]mm/dd/yyyy'));
    $sheet->write_number(1, 0, 40298.5, $book->add_format(num_format => 'dd/mm/yyyy hh:mm;#,##0.00'));
    $sheet->write_number(2, 0, 1234.5, $book->add_format(num_format => '#,##0.00;[Red]-#,##0.00'));
    $book->close();
}

# Writes the workbooks of xls_bench.cpp with Spreadsheet::WriteExcel: one sheet "Data" of
# ROWS rows and 10 columns.
#   values:   eight columns of numbers and two of texts (one text per row unique, so that the
#             shared-string table is large and runs through many CONTINUE records);
#   formulas: five columns of numbers, four of formulas (arithmetic, SUM of the row, IF and a
#             text result) and one of unique texts.
# Usage: perl xls_bench_workbook.pl PATH ROWS values|formulas
use strict;
use warnings;
use Spreadsheet::WriteExcel;

my ($path, $rows, $kind) = @ARGV;
die "usage: $0 PATH ROWS values|formulas\n" unless defined $kind;
my $workbook = Spreadsheet::WriteExcel->new($path) or die "cannot create $path";
my $sheet = $workbook->add_worksheet('Data');
if ($kind eq 'values') {
    for my $row (0 .. $rows - 1) {
        for my $column (0 .. 7) {
            $sheet->write_number($row, $column, $row * 10 + $column + 0.25);
        }
        $sheet->write_string($row, 8, "Row $row");
        $sheet->write_string($row, 9, 'same text');
    }
} else {
    # Parsed once, repeated with each row's references.
    my $product = $sheet->store_formula('=A1+B1*C1');
    my $sum = $sheet->store_formula('=SUM(A1:E1)');
    my $larger = $sheet->store_formula('=IF(A1>B1,A1-B1,B1-A1)');
    my $text = $sheet->store_formula('=ROUND(G1/5,2)&" units"');
    for my $row (0 .. $rows - 1) {
        my $n = $row + 1;
        for my $column (0 .. 4) {
            $sheet->write_number($row, $column, $row * 10 + $column + 0.25);
        }
        $sheet->repeat_formula($row, 5, $product, undef, 'A1' => "A$n", 'B1' => "B$n", 'C1' => "C$n");
        $sheet->repeat_formula($row, 6, $sum, undef, 'A1:E1' => "A$n:E$n");
        $sheet->repeat_formula($row, 7, $larger, undef, 'A1' => "A$n", 'B1' => "B$n");
        $sheet->repeat_formula($row, 8, $text, undef, 'G1' => "G$n");
        $sheet->write_string($row, 9, "Row $row");
    }
}
$workbook->close() or die "cannot write $path";

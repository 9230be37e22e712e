use strict; use warnings;
use Spreadsheet::WriteExcel;
my $book = Spreadsheet::WriteExcel->new(shift // "input.xls") or die;
my $s = $book->add_worksheet('Errors');
# Error constants, as Excel stores a cell that holds one (BOOLERR records).
my %codes = ('#NULL!' => 0x00, '#DIV/0!' => 0x07, '#VALUE!' => 0x0F, '#REF!' => 0x17, '#NAME?' => 0x1D, '#NUM!' => 0x24, '#N/A' => 0x2A);
my $col = 0;
for my $name ('#N/A', '#DIV/0!', '#VALUE!', '#REF!', '#NAME?', '#NUM!', '#NULL!') {
    $s->write_string(0, $col, $name);
    $s->_append(pack("vv", 0x0205, 8), pack("vvvCC", 1, $col, 0x0F, $codes{$name}, 1));
    $col++;
}
# Formulas whose results are errors, and one that tests one.
$s->write_formula(2, 0, '=NA()');
$s->write_formula(2, 1, '=1/0');
$s->write_formula(2, 2, '=ISNA(A3)');
$s->write_formula(2, 3, '=SQRT(-1)');
$s->write_formula(2, 4, '=IF(ISERROR(A2),"error","")');
$book->close();
